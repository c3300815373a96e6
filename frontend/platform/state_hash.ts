// The state hash of a plan for automated checks: equal for plans that differ only
// in the view (camera, environment, location, annotation scale) or in the
// numbering of their element ids.
import { sha256, toHex } from "./sha256";

const VIEW_PROPERTIES = new Set(["viewCfg", "envCfg", "locationCfg", "annotationScale"]);
const RENUMBERED = ["id", "to"];

/**
 * The first 16 hexadecimal digits of the SHA-256 of the plan's document text,
 * written after dropping the view children of `Properties` and replacing every
 * `id` and `to` value by the ordinal of its first appearance.
 */
export function stateHash(documentText: string): string {
  const doc = new DOMParser().parseFromString(documentText, "application/xml");
  if (doc.getElementsByTagName("parsererror").length > 0) return toHex(sha256(documentText)).slice(0, 16);
  for (const properties of Array.from(doc.getElementsByTagName("Properties"))) {
    for (const child of Array.from(properties.children)) {
      if (VIEW_PROPERTIES.has(child.tagName)) child.remove();
    }
  }
  const ordinals = new Map<string, number>();
  for (const element of Array.from(doc.getElementsByTagName("*"))) {
    for (const attribute of Array.from(element.attributes)) {
      if (!RENUMBERED.includes(attribute.name)) continue;
      let ordinal = ordinals.get(attribute.value);
      if (ordinal === undefined) {
        ordinal = ordinals.size;
        ordinals.set(attribute.value, ordinal);
      }
      attribute.value = String(ordinal);
    }
  }
  return toHex(sha256(new XMLSerializer().serializeToString(doc))).slice(0, 16);
}
