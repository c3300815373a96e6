// Paths and file names as texts: folder part, base name, extension and content type.

/** Without leading and trailing "/". */
export function stripSlashes(path: string): string {
  return path.replace(/^\/+/, "").replace(/\/+$/, "");
}

function lastSeparator(path: string): number {
  return Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
}

/** Up to and including the last "/" or backslash; "" when there is none. */
export function folderPart(path: string): string {
  return path.slice(0, lastSeparator(path) + 1);
}

/** After the last "/" or backslash. */
export function baseName(path: string): string {
  return path.slice(lastSeparator(path) + 1);
}

/** The base name's text after its last dot, unless that dot is its first character; "" when there is none. */
export function extension(path: string): string {
  const name = baseName(path);
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(dot + 1) : "";
}

/** The base name without its extension. */
export function nameWithoutExtension(path: string): string {
  const name = baseName(path);
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(0, dot) : name;
}

/** The path with its extension replaced by (or, without one, extended by) `newExtension` (no dot). */
export function replaceExtension(path: string, newExtension: string): string {
  const name = baseName(path);
  const dot = name.lastIndexOf(".");
  const stem = dot > 0 ? path.slice(0, path.length - name.length + dot) : path;
  return newExtension === "" ? stem : `${stem}.${newExtension}`;
}

const CONTENT_TYPES: Readonly<Record<string, string>> = {
  txt: "text/plain",
  csv: "text/csv",
  html: "text/html",
  htm: "text/html",
  css: "text/css",
  js: "text/javascript",
  json: "application/json",
  xml: "application/xml",
  pdf: "application/pdf",
  svg: "image/svg+xml",
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  gif: "image/gif",
  webp: "image/webp",
  bmp: "image/bmp",
  ico: "image/x-icon",
  tif: "image/tiff",
  tiff: "image/tiff",
  avif: "image/avif",
  mp3: "audio/mpeg",
  wav: "audio/wav",
  ogg: "audio/ogg",
  m4a: "audio/mp4",
  flac: "audio/flac",
  zip: "application/zip",
  gz: "application/gzip",
  tar: "application/x-tar",
  "7z": "application/x-7z-compressed",
  rar: "application/vnd.rar",
};

/** The content type by extension; "application/octet-stream" for anything else. */
export function contentTypeFor(path: string): string {
  return CONTENT_TYPES[extension(path).toLowerCase()] ?? "application/octet-stream";
}
