// The page's file operations on the desktop host (paths and files plugins),
// or null in a plain browser.
import { hostInterface, type DirEntry, type FsOptions, type HostFs, type HostPaths } from "./host_interface";

export interface FileApi {
  readonly separator: string;
  configFolder(): Promise<string>;
  dataFolder(): Promise<string>;
  tempFolder(): Promise<string>;
  documentsFolder(): Promise<string>;
  join(...parts: string[]): Promise<string>;
  dirname(path: string): Promise<string>;
  exists(path: string, options?: FsOptions): Promise<boolean>;
  mkdirRecursive(path: string, options?: FsOptions): Promise<void>;
  readBytes(path: string, options?: FsOptions): Promise<Uint8Array>;
  writeBytes(path: string, bytes: Uint8Array, options?: FsOptions): Promise<void>;
  readText(path: string, options?: FsOptions): Promise<string>;
  writeText(path: string, text: string, options?: FsOptions): Promise<void>;
  listFolder(path: string, options?: FsOptions): Promise<DirEntry[]>;
  rename(from: string, to: string): Promise<void>;
  remove(path: string, recursive?: boolean, options?: FsOptions): Promise<void>;
  fileSize(path: string, options?: FsOptions): Promise<number>;
}

function wrap(fs: HostFs, paths: HostPaths): FileApi {
  return {
    separator: paths.sep(),
    configFolder: () => paths.appConfigDir(),
    dataFolder: () => paths.appDataDir(),
    tempFolder: () => paths.tempDir(),
    documentsFolder: () => paths.documentDir(),
    join: (...parts) => paths.join(...parts),
    dirname: (path) => paths.dirname(path),
    exists: (path, options) => fs.exists(path, options),
    mkdirRecursive: (path, options) => fs.mkdir(path, { ...options, recursive: true }),
    readBytes: (path, options) => fs.readFile(path, options),
    writeBytes: (path, bytes, options) => fs.writeFile(path, bytes, options),
    readText: (path, options) => fs.readTextFile(path, options),
    writeText: (path, text, options) => fs.writeTextFile(path, text, options),
    listFolder: (path, options) => fs.readDir(path, options),
    rename: (from, to) => fs.rename(from, to),
    remove: (path, recursive = false, options) => fs.remove(path, { ...options, recursive }),
    fileSize: async (path, options) => (await fs.stat(path, options)).size,
  };
}

/** The file operations, or null when the host offers no files and paths plugins. */
export function fileApi(): FileApi | null {
  const host = hostInterface();
  return host?.fs && host.path ? wrap(host.fs, host.path) : null;
}

/** Reads a local file; fails with a text when the page has no file access. */
export async function readLocalFile(path: string): Promise<Uint8Array> {
  const api = fileApi();
  if (!api) throw new Error(`Cannot read ${path}: no file access in this window`);
  return api.readBytes(path);
}
