// The names of the desktop backups: the file of a version (base name, time,
// extension, ".back") and the time read back from it, and the folder of a
// document. Folders are named by a digest of the document key after a short
// readable part: the older form (the key with "/", "\" and ":" replaced by
// "_") gave "/a_b/c.qzf" and "/a/b_c.qzf" one folder and passed the 255-byte
// name limit for deep paths. Folders of the older form are still read.
import { extension, nameWithoutExtension } from "../core/paths";
import { sanitizeFileName } from "../settings/file_names";
import type { FileHandle } from "../session/file_handle";
import { sha256, toHex } from "../sha256";
import { documentKey, referenceOf } from "./backup_types";

export const VERSION_SUFFIX = ".back";
/** Characters of the readable parts, short enough that a UTF-8 name stays below 255 bytes. */
const READABLE_LENGTH = 40;
const DIGEST_HEX_LENGTH = 32;
const DIGEST_TAIL = new RegExp(`~[0-9a-f]{${DIGEST_HEX_LENGTH}}$`);
/** The time of a version name: 2026-11-04T14-46-00-123Z. */
const NAME_TIME = /(\d{4}-\d{2}-\d{2}T\d{2})-(\d{2})-(\d{2})-(\d{3}Z)/g;

function readable(text: string): string {
  return sanitizeFileName(text).slice(0, READABLE_LENGTH);
}

/** The ISO time with ":" and "." replaced by "-". */
export function timeInName(time: number): string {
  return new Date(time).toISOString().replaceAll(":", "-").replaceAll(".", "-");
}

/** base name without extension + "-" + time + "." + extension (else "bin") + ".back". */
export function versionFileName(reference: FileHandle, time: number): string {
  const stem = readable(nameWithoutExtension(reference.path) || reference.name || "untitled");
  const ext = readable(extension(reference.path)) || "bin";
  return `${stem}-${timeInName(time)}.${ext}${VERSION_SUFFIX}`;
}

/** The time of a version file name, or undefined when it is no version name or its time cannot be read. */
export function versionTimeOfName(name: string): number | undefined {
  if (!name.endsWith(VERSION_SUFFIX)) return undefined;
  const matches = [...name.matchAll(NAME_TIME)];
  const last = matches[matches.length - 1];
  if (last === undefined) return undefined;
  const time = Date.parse(`${last[1]}:${last[2]}:${last[3]}.${last[4]}`);
  return Number.isFinite(time) ? time : undefined;
}

/** The folder of a document: service + "___" + a readable part of the name + "~" + digest of the key. */
export function folderName(reference: FileHandle): string {
  const digest = toHex(sha256(documentKey(reference))).slice(0, DIGEST_HEX_LENGTH);
  return `${reference.serviceId}___${readable(nameWithoutExtension(reference.name || reference.path))}~${digest}`;
}

/** The folder name of the older form: the key with "/", "\" and ":" replaced by "_". */
export function olderFolderName(reference: FileHandle): string {
  return documentKey(reference).replace(/[/\\:]/g, "_");
}

/**
 * The reference of a folder whose meta names none: split at "___" into the
 * service and the path with "_" read as "/", the name being the last
 * "_"-separated part ("untitled" when empty). Undefined for other names.
 */
export function referenceOfFolderName(name: string): FileHandle | undefined {
  const bare = name.replace(DIGEST_TAIL, "");
  const split = bare.indexOf("___");
  if (split < 0) return undefined;
  const path = bare.slice(split + 3).replaceAll("_", "/");
  return referenceOf({ serviceId: bare.slice(0, split), path, name: path.split("/").pop() || "untitled" });
}
