// The mesh-operations worker: runs mesh operation requests in the
// WebAssembly build of the mesh library.
import { TESSEL_WASM_FILE } from "../platform/build_info";

let module: Promise<WebAssembly.Instance> | undefined;

function instance(): Promise<WebAssembly.Instance> {
  module ??= fetch(new URL(TESSEL_WASM_FILE, self.location.origin))
    .then((response) => response.arrayBuffer())
    .then((bytes) => WebAssembly.instantiate(bytes, {}))
    .then((result) => result.instance);
  return module;
}

self.addEventListener("message", (event: MessageEvent<{ id: number; type: string }>) => {
  const { id, type } = event.data;
  if (type === "version") {
    void instance().then((inst) => {
      const version = (inst.exports.tessel_version as () => number)();
      self.postMessage({ id, version });
    });
  }
});
