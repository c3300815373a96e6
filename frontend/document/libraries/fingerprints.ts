// Fingerprints that tell versions of a library apart: SHA-256, written as
// lowercase hexadecimal. A track-system library's is the hash of its encoded
// document (legacy form) without the stamps `created`, `modified` and
// `basedOn`, so that saving a library unchanged does not make it another
// version.
import { sha256, toHex } from "../../platform/sha256";
import type { DocumentNode } from "../syntax/document_node";
import { encodeDocument } from "../syntax/layout_writer";

const STAMPS = ["created", "modified", "basedOn"] as const;

/** The fingerprint of a track-system library's document (the `Module` root in legacy form). */
export function moduleFingerprint(root: DocumentNode): string {
  const unstamped: DocumentNode = { ...root };
  for (const stamp of STAMPS) delete unstamped[stamp];
  return toHex(sha256(encodeDocument(unstamped)));
}
