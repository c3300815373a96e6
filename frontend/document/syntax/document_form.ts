// Which of the two document forms a layout document uses, and reading a
// document into a value that carries either its root or its syntax error.
import { attributeText, type DocumentNode } from "./document_node";
import { LayoutSyntaxError, readDocument } from "./layout_reader";

/** The plan form (version 5 and later) writes `id` and "x,y,z"; the legacy form `name` and "x,z,y". */
export function isLegacyForm(root: DocumentNode): boolean {
  if (root._type === "ObjectRepository") return true;
  const version = Number(attributeText(root, "version") ?? "");
  return !(version >= 5);
}

export type DocumentReadOutcome =
  | { ok: true; root: DocumentNode | undefined; legacy: boolean }
  | { ok: false; message: string; line: number; column: number };

/** Reads a layout document without throwing; a syntax error comes back with its line and column. */
export function readLayoutDocument(bytes: Uint8Array): DocumentReadOutcome {
  try {
    const root = readDocument(bytes);
    return { ok: true, root, legacy: root !== undefined && isLegacyForm(root) };
  } catch (error) {
    if (!(error instanceof LayoutSyntaxError)) throw error;
    return { ok: false, message: error.message, line: error.line, column: error.column };
  }
}

/** The error of a failed read as one line for the user: the reader's text and its place. */
export function describeReadError(outcome: { message: string; line: number; column: number }): string {
  return `${outcome.message} (line ${outcome.line}, column ${outcome.column})`;
}
