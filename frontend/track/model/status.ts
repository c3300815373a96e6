// The outcome of an operation that can fail: success, or the error text.

export type Status = { ok: true } | { ok: false; error: string };

export const OK: Status = { ok: true };

export function failed(error: string): Status {
  return { ok: false, error };
}
