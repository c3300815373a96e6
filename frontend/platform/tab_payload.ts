// Tab payloads: the JSON value a new window is handed to load, a file by path
// ({name, path}) or a document held in memory ({name, dataAsArray, unsaved}).
import { baseName } from "./core/paths";
import type { JsonValue } from "./host_interface";

export interface FileTabPayload {
  name: string;
  path: string;
}

export interface DataTabPayload {
  name: string;
  /** The document bytes as numbers 0..255. */
  dataAsArray: number[];
  unsaved: boolean;
}

/** A payload as a window may receive it, from the shell or from its opener. */
export interface ReceivedTabPayload {
  name?: unknown;
  path?: unknown;
  data?: unknown;
  dataAsArray?: unknown;
  unsaved?: unknown;
}

/** The local path of a file:// URL (percent-decoded, without the "/" before a drive letter); other texts unchanged. */
export function fileUrlToPath(text: string): string {
  if (!/^file:\/\//i.test(text)) return text;
  try {
    const path = decodeURIComponent(new URL(text).pathname);
    return /^\/[A-Za-z]:/.test(path) ? path.slice(1) : path;
  } catch {
    return text;
  }
}

/** Whether a payload's name is itself a path: a file:// URL, a UNC path, an absolute path or a drive path. */
export function isPathLikeName(name: string): boolean {
  return /^file:\/\//i.test(name) || name.startsWith("\\\\") || name.startsWith("/") || /^[A-Za-z]:[\\/]/.test(name);
}

/** The bytes of `data` when it is a byte array (typed, buffer or plain list of numbers), else null. */
export function payloadBytes(data: unknown): Uint8Array | null {
  if (data instanceof Uint8Array) return data;
  if (data instanceof ArrayBuffer) return new Uint8Array(data);
  if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  if (Array.isArray(data) && data.every((b) => typeof b === "number")) return Uint8Array.from(data as number[]);
  return null;
}

function isRecord(value: unknown): value is ReceivedTabPayload & Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The form in which a payload is sent to a new window. */
export function normalizeTabPayload(payload: unknown): JsonValue {
  if (!isRecord(payload)) return payload as JsonValue;
  const name = typeof payload.name === "string" ? payload.name : undefined;
  if (typeof payload.path === "string" && payload.path !== "") {
    const path = fileUrlToPath(payload.path);
    return { name: name ?? baseName(path), path };
  }
  if (name !== undefined && isPathLikeName(name)) return { name, path: fileUrlToPath(name) };
  const bytes = payloadBytes(payload.data) ?? payloadBytes(payload.dataAsArray);
  if (bytes) return { name: name ?? "untitled.qzf", dataAsArray: Array.from(bytes), unsaved: payload.unsaved === true };
  return payload as JsonValue;
}
