// The mesh library's WebAssembly build as the worker runs it: the checked
// exports, one request at a time through the module's memory, and a fresh
// instance after a trap (the memory of a trapped instance is unknown).
// Addresses are read unsigned, so that memory above 2 GiB works.

interface TesselExports {
  memory: WebAssembly.Memory;
  tessel_alloc(length: number): number;
  tessel_run(address: number, length: number): number;
  tessel_free_result(record: number): void;
  tessel_version(): number;
}

function tesselExports(instance: WebAssembly.Instance): TesselExports | undefined {
  const e = instance.exports as Record<string, unknown>;
  if (!(e["memory"] instanceof WebAssembly.Memory)) return undefined;
  for (const name of ["tessel_alloc", "tessel_run", "tessel_free_result", "tessel_version"]) if (typeof e[name] !== "function") return undefined;
  const exports = e as unknown as TesselExports;
  return exports.tessel_version() === 1 ? exports : undefined;
}

export class TesselModule {
  private exports: TesselExports;

  private constructor(
    private readonly module: WebAssembly.Module,
    exports: TesselExports,
  ) {
    this.exports = exports;
  }

  /** The module when its exports are those of version 1, else undefined. */
  static from(module: WebAssembly.Module, instance: WebAssembly.Instance): TesselModule | undefined {
    const exports = tesselExports(instance);
    return exports === undefined ? undefined : new TesselModule(module, exports);
  }

  /** Answers the reply bytes of one request; failures of the library are thrown as their text. */
  run(request: Uint8Array): Uint8Array {
    const e = this.exports;
    try {
      const address = e.tessel_alloc(request.length) >>> 0;
      if (address === 0) throw new Error("mesh wasm: out of memory");
      new Uint8Array(e.memory.buffer, address, request.length).set(request);
      const record = e.tessel_run(address, request.length) >>> 0;
      if (record === 0) throw new Error("mesh wasm: no result");
      try {
        const view = new DataView(e.memory.buffer);
        const dataAddress = view.getUint32(record, true);
        const length = view.getUint32(record + 4, true);
        const ok = view.getUint32(record + 8, true);
        const data = length === 0 ? new Uint8Array(0) : new Uint8Array(e.memory.buffer, dataAddress, length).slice();
        if (ok === 0) throw new Error(data.length > 0 ? new TextDecoder().decode(data) : "mesh wasm: failed");
        return data;
      } finally {
        e.tessel_free_result(record);
      }
    } catch (error) {
      if (error instanceof WebAssembly.RuntimeError) {
        this.reinstantiate();
        throw new Error(error.message);
      }
      throw error;
    }
  }

  private reinstantiate(): void {
    const exports = tesselExports(new WebAssembly.Instance(this.module, {}));
    if (exports === undefined) throw new Error("mesh wasm: the module could not be instantiated again");
    this.exports = exports;
  }
}

export type ModuleFetch = (url: URL) => Promise<Response>;

/** Fetches and instantiates the module (streaming first, then from the bytes); undefined when it is unusable. */
export async function loadTesselModule(url: URL, fetchModule: ModuleFetch = (u) => fetch(u)): Promise<TesselModule | undefined> {
  if (typeof WebAssembly === "undefined") return undefined;
  const response = await fetchModule(url);
  if (!response.ok) return undefined;
  let source: WebAssembly.WebAssemblyInstantiatedSource;
  try {
    source = await WebAssembly.instantiateStreaming(response.clone(), {});
  } catch {
    source = await WebAssembly.instantiate(await response.arrayBuffer(), {});
  }
  return TesselModule.from(source.module, source.instance);
}
