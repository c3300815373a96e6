// Fetching a shipped document (an object library, an example) by its page
// path and building its elements. Only paths relative to the page are taken,
// so a plan or a setting can never point the page at another site.
import { sameOriginFetch, type AssetFetch } from "../../document/libraries/asset_pack_loader";
import type { ElementContext } from "../../document/elements/element_context";
import { elementRegistry, type ElementRegistry } from "../../document/elements/element_registry";
import type { PlanElement } from "../../document/elements/plan_element";
import { isLegacyForm } from "../../document/syntax/document_form";
import { LayoutSyntaxError, readDocument } from "../../document/syntax/layout_reader";

/** Whether the path names an address of the page's own site (no scheme, no host, no backslashes or control characters). */
export function isPageRelativePath(path: string): boolean {
  if (path.trim() === "" || path !== path.trim() || /[\\\0-\x1f]/.test(path)) return false;
  if (/^[a-z][a-z0-9+.-]*:/i.test(path) || path.startsWith("//")) return false;
  const page = globalThis.location?.href;
  if (page === undefined) return true;
  try {
    return new URL(path, page).origin === new URL(page).origin;
  } catch {
    return false;
  }
}

/** The document at the page path, built with the caller's context; fails with a text naming the path. */
export async function fetchDocument(path: string, context: ElementContext | undefined, get: AssetFetch = sameOriginFetch, registry: ElementRegistry = elementRegistry): Promise<PlanElement> {
  if (!isPageRelativePath(path)) throw new Error(`${path} is not a path of this page`);
  const response = await get(path);
  if (!response.ok) throw new Error(`${path} not available: ${response.status} ${response.statusText}`);
  const bytes = new Uint8Array(await response.arrayBuffer());
  let root;
  try {
    root = readDocument(bytes);
  } catch (error) {
    if (!(error instanceof LayoutSyntaxError)) throw error;
  }
  if (root === undefined) throw new Error(`${path} is not an QZF document`);
  return registry.build(root, isLegacyForm(root), context);
}
