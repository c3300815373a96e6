// The outcome of an archive operation: a value, or a short text naming what failed.

export type ArchiveResult<T> = { ok: true; value: T } | { ok: false; error: string };

export function succeed<T>(value: T): ArchiveResult<T> {
  return { ok: true, value };
}

export function fail<T>(error: string): ArchiveResult<T> {
  return { ok: false, error };
}
