// Which files the import takes and in which order a batch is processed:
// material libraries before the OBJ files that use them, pictures before the
// models that show them.
import { extension } from "../../platform/core/paths";

/** The open dialog's filter, then the companions of OBJ and glTF files ("mtl", "bin") that batches and drops take as well. */
export const IMPORT_EXTENSIONS: readonly string[] = "qln qzf inv png jpg jpeg gif webp bmp ico svg r16 stl obj 3ds dxf plt hpgl gltf glb 3mf mtl bin".split(" ");

export const IMAGE_EXTENSIONS: ReadonlySet<string> = new Set(["png", "jpg", "jpeg", "gif", "webp", "bmp", "ico"]);

const RANKS: Readonly<Record<string, number>> = { mtl: 0, png: 1, jpg: 2, jpeg: 2, webp: 3, stl: 4, obj: 5, gltf: 6, glb: 6, "3mf": 6, bin: 7 };

export function fileExtension(name: string): string {
  return extension(name).toLowerCase();
}

export function importRank(name: string): number {
  return RANKS[fileExtension(name)] ?? 100;
}

/** The batch in processing order (a stable sort by rank). */
export function inImportOrder<T extends { name: string }>(files: readonly T[]): T[] {
  return files
    .map((file, index) => ({ file, index, rank: importRank(file.name) }))
    .sort((a, b) => a.rank - b.rank || a.index - b.index)
    .map(({ file }) => file);
}
