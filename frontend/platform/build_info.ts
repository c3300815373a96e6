// Values the build compiles into the page: build number and date, and the
// hashed names of the workers and of the mesh library's WebAssembly module.
declare const __QUARN_BUILD__: {
  buildNumber: string;
  buildDate: string;
  wasmFile: string;
  workers: Record<string, string>;
};

const info =
  typeof __QUARN_BUILD__ === "undefined"
    ? { buildNumber: "0", buildDate: "", wasmFile: "/tessel.wasm", workers: {} as Record<string, string> }
    : __QUARN_BUILD__;

export const BUILD_NUMBER: string = info.buildNumber;
export const BUILD_DATE: string = info.buildDate;
export const TESSEL_WASM_FILE: string = info.wasmFile;
export const WORKER_FILES: Readonly<Record<string, string>> = info.workers;
