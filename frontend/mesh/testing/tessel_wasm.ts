// Test support: the mesh library's WebAssembly build from the native build
// tree, loaded in node, and an invoke that answers `mesh_op` with it as the
// shell's native library would.
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { TesselModule } from "../wasm/tessel_module";

export const TESSEL_WASM_PATH = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "..", "build", "wasm", "tessel", "tessel.wasm");

export async function loadTestModule(): Promise<TesselModule> {
  const bytes = readFileSync(TESSEL_WASM_PATH);
  const { module, instance } = await WebAssembly.instantiate(bytes, {});
  const tessel = TesselModule.from(module, instance);
  if (tessel === undefined) throw new Error(`${TESSEL_WASM_PATH} is not the mesh library's module`);
  return tessel;
}

/** `mesh_op` answered by the module: the reply bytes, or the library's text as the failure. */
export function moduleInvoke(tessel: TesselModule): (request: Uint8Array) => Promise<ArrayBuffer> {
  return async (request) => {
    const reply = tessel.run(request);
    return reply.buffer.slice(reply.byteOffset, reply.byteOffset + reply.byteLength) as ArrayBuffer;
  };
}
