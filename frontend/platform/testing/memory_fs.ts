// An in-memory file system with folders, for the fake host: POSIX paths, the
// base folders 13 (configuration) and 14 (data), and failures as error texts.
import type { DirEntry, FileInfo, FsOptions, HostFs, WriteFileOptions } from "../host_interface";

/** Resolves "." and ".." and repeated slashes of an absolute POSIX path. */
export function normalizePath(path: string): string {
  const parts: string[] = [];
  for (const part of path.split("/")) {
    if (part === "" || part === ".") continue;
    if (part === "..") parts.pop();
    else parts.push(part);
  }
  return `/${parts.join("/")}`;
}

export function parentOf(path: string): string {
  const normal = normalizePath(path);
  const slash = normal.lastIndexOf("/");
  return slash <= 0 ? "/" : normal.slice(0, slash);
}

export class MemoryFileSystem {
  readonly files = new Map<string, Uint8Array>();
  readonly folders = new Set<string>(["/"]);
  /** The permissions files were made with by an exclusive write. */
  readonly modes = new Map<string, number>();

  constructor(private readonly baseFolders: Readonly<Record<number, string>>) {}

  resolve(path: string, baseDir?: number): string {
    if (baseDir !== undefined && !path.startsWith("/")) {
      const base = this.baseFolders[baseDir];
      if (base === undefined) throw `unknown base folder ${baseDir}`;
      return normalizePath(`${base}/${path}`);
    }
    return normalizePath(path);
  }

  addFolder(path: string): void {
    let current = normalizePath(path);
    while (!this.folders.has(current)) {
      this.folders.add(current);
      current = parentOf(current);
    }
  }

  addFile(path: string, data: Uint8Array | string): void {
    const normal = normalizePath(path);
    this.addFolder(parentOf(normal));
    this.files.set(normal, typeof data === "string" ? new TextEncoder().encode(data) : data.slice());
  }

  private children(folder: string): string[] {
    const prefix = folder === "/" ? "/" : `${folder}/`;
    const all = [...this.files.keys(), ...this.folders].filter((p) => p !== folder && p.startsWith(prefix));
    return all.filter((p) => !p.slice(prefix.length).includes("/"));
  }

  /** The file-system plugin's interface over this store. */
  plugin(): HostFs {
    const at = (path: string, options?: FsOptions) => this.resolve(path, options?.baseDir);
    const write = (operation: string, path: string, options: WriteFileOptions | undefined, data: Uint8Array) => {
      const target = at(path, options);
      if (this.folders.has(target)) throw `${operation}: ${target} is a folder`;
      if (!this.folders.has(parentOf(target))) throw `${operation}: no such folder: ${parentOf(target)}`;
      if (options?.createNew) {
        if (this.files.has(target)) throw `${operation}: ${target}: the file exists`;
        this.modes.set(target, options.mode ?? 0o600);
      }
      this.files.set(target, data.slice());
    };
    const read = (operation: string, path: string, options?: FsOptions) => {
      const target = at(path, options);
      const data = this.files.get(target);
      if (!data) throw `${operation}: no such file: ${target}`;
      return data.slice();
    };
    const run = async <T>(body: () => T): Promise<T> => body();
    return {
      exists: (path, options) => run(() => this.files.has(at(path, options)) || this.folders.has(at(path, options))),
      readFile: (path, options) => run(() => read("read_file", path, options)),
      writeFile: (path, data, options) => run(() => write("write_file", path, options, data)),
      readTextFile: (path, options) => run(() => new TextDecoder().decode(read("read_text_file", path, options))),
      writeTextFile: (path, text, options) => run(() => write("write_text_file", path, options, new TextEncoder().encode(text))),
      mkdir: (path, options) =>
        run(() => {
          const target = at(path, options);
          if (options?.recursive) {
            if (this.files.has(target)) throw `mkdir: ${target} is a file`;
            this.addFolder(target);
            return;
          }
          if (this.files.has(target) || this.folders.has(target)) throw `mkdir: ${target} exists already`;
          if (!this.folders.has(parentOf(target))) throw `mkdir: no such folder: ${parentOf(target)}`;
          this.folders.add(target);
        }),
      remove: (path, options) =>
        run(() => {
          const target = at(path, options);
          if (this.files.delete(target)) return;
          if (!this.folders.has(target)) throw `remove: no such file or folder: ${target}`;
          const inside = [...this.files.keys(), ...this.folders].filter((p) => p.startsWith(`${target}/`));
          if (inside.length > 0 && !options?.recursive) throw `remove: the folder is not empty: ${target}`;
          for (const p of inside) {
            this.files.delete(p);
            this.folders.delete(p);
          }
          this.folders.delete(target);
        }),
      readDir: (path, options) =>
        run((): DirEntry[] => {
          const target = at(path, options);
          if (!this.folders.has(target)) throw `read_dir: no such folder: ${target}`;
          return this.children(target)
            .sort()
            .map((p) => ({ name: p.slice(p.lastIndexOf("/") + 1), isFile: this.files.has(p), isDirectory: this.folders.has(p) }));
        }),
      rename: (from, to, options) =>
        run(() => {
          const source = this.resolve(from, options?.oldPathBaseDir);
          const target = this.resolve(to, options?.newPathBaseDir);
          if (!this.folders.has(parentOf(target))) throw `rename: no such folder: ${parentOf(target)}`;
          const file = this.files.get(source);
          if (file) {
            this.files.delete(source);
            this.files.set(target, file);
            return;
          }
          if (!this.folders.has(source)) throw `rename: no such file or folder: ${source}`;
          for (const p of [...this.folders].filter((f) => f === source || f.startsWith(`${source}/`))) {
            this.folders.delete(p);
            this.folders.add(target + p.slice(source.length));
          }
          for (const [p, data] of [...this.files].filter(([f]) => f.startsWith(`${source}/`))) {
            this.files.delete(p);
            this.files.set(target + p.slice(source.length), data);
          }
        }),
      stat: (path, options) =>
        run((): FileInfo => {
          const target = at(path, options);
          const file = this.files.get(target);
          if (file) return { size: file.length, isFile: true, isDirectory: false };
          if (this.folders.has(target)) return { size: 0, isFile: false, isDirectory: true };
          throw `stat: no such file or folder: ${target}`;
        }),
    };
  }
}
