// "Module Diff": the stored module against the edited one, both written in
// the legacy form. "Structural" shows the new element tree with its matched
// changes (tag changes and changed attributes in dark orange with the old
// value as tooltip, added attributes green, removed ones and old elements
// without partner red and struck through); "Textual" shows the line diff
// with its three options, kept in the settings.
import { attributeNames, attributeText, nodeItems, type DocumentNode } from "../../document/syntax/document_node";
import { readLayoutDocument } from "../../document/syntax/document_form";
import { encodeUtf8 } from "../../document/syntax/encodings";
import { diffLines } from "../../platform/diff/line_diff";
import { structuralDiff, type StructuralDiffNode, type TreeNode } from "../../platform/diff/structural_diff";
import { tr } from "../../platform/i18n/page_translator";
import { diffLinesPanel } from "../../platform/ui/diff_lines_panel";
import { openDialog } from "../../platform/ui/dialog";
import { DIFF_INLINE, DIFF_SHOW_PREFIXES, DIFF_SKIP_UNCHANGED, type DiffOptionStore } from "./module_editor_settings";

const PREFIX = "module-editor";
const t = (key: string, fallback: string) => tr(`${PREFIX}/${key}`, fallback);

/** The element tree of a document node, for the structural diff. */
export function treeOf(node: DocumentNode): TreeNode {
  return {
    tag: node._type,
    attributes: attributeNames(node).map((name) => [name, attributeText(node, name)!] as const),
    ...(node._content === undefined ? {} : { text: node._content }),
    children: nodeItems(node).map(treeOf),
  };
}

/** The document read back from its text, or the parser's message. */
export function parsedTree(text: string): { ok: true; tree: TreeNode } | { ok: false; message: string } {
  const outcome = readLayoutDocument(encodeUtf8(text));
  if (!outcome.ok) return { ok: false, message: outcome.message };
  if (outcome.root === undefined) return { ok: false, message: "" };
  return { ok: true, tree: treeOf(outcome.root) };
}

function span(className: string, text: string): HTMLSpanElement {
  const element = document.createElement("span");
  element.className = className;
  element.textContent = text;
  return element;
}

function treeElement(node: StructuralDiffNode): HTMLElement {
  const item = document.createElement("div");
  item.className = `structural-diff-node${node.removed ? " structural-diff-removed" : ""}${node.added ? " structural-diff-added" : ""}`;
  const line = document.createElement("div");
  line.className = "structural-diff-line";
  const tag = span(node.oldTag === undefined ? "structural-diff-tag" : "structural-diff-tag structural-diff-changed", `<${node.tag}`);
  if (node.oldTag !== undefined) tag.title = t("diff-was", "was: {0}").replace("{0}", () => node.oldTag!);
  line.append(tag);
  for (const attribute of node.attributes) {
    const text = span(`structural-diff-attribute structural-diff-${attribute.state}`, ` ${attribute.name}="${attribute.value}"`);
    if (attribute.was !== undefined) text.title = t("diff-was", "was: {0}").replace("{0}", () => attribute.was!);
    line.append(text);
  }
  line.append(span("structural-diff-tag", node.children.length > 0 ? ">" : "/>"));
  item.append(line);
  if (node.text !== undefined) item.append(span("structural-diff-text", node.text));
  if (node.children.length > 0) {
    const children = document.createElement("div");
    children.className = "structural-diff-children";
    children.append(...node.children.map(treeElement));
    item.append(children);
  }
  return item;
}

function structuralPanel(oldText: string, newText: string): HTMLElement {
  const panel = document.createElement("div");
  panel.className = "module-diff-structural";
  const status = document.createElement("p");
  status.className = "module-diff-status";
  const parsedNew = parsedTree(newText);
  const parsedOld = parsedTree(oldText);
  if (!parsedNew.ok || !parsedOld.ok) {
    const message = !parsedNew.ok ? parsedNew.message : !parsedOld.ok ? parsedOld.message : "";
    status.textContent = message === "" ? t("diff-parse-error", "Error parsing XML") : t("diff-parse-error-detail", "Error parsing XML: {error}").replace("{error}", () => message);
    panel.append(status);
    return panel;
  }
  status.textContent = t("diff-parsed", "XML successfully parsed");
  panel.append(status, treeElement(structuralDiff(parsedNew.tree, parsedOld.tree)));
  return panel;
}

function optionBox(container: HTMLElement, className: string, label: string, options: DiffOptionStore, key: string, onChange: () => void): HTMLInputElement {
  const caption = document.createElement("label");
  caption.className = className;
  const box = document.createElement("input");
  box.type = "checkbox";
  box.checked = options.get(key);
  box.addEventListener("change", () => {
    options.set(key, box.checked);
    onChange();
  });
  caption.append(box, label);
  container.append(caption);
  return box;
}

function textualPanel(oldText: string, newText: string, store: DiffOptionStore): HTMLElement {
  const panel = document.createElement("div");
  panel.className = "module-diff-textual";
  const options = document.createElement("div");
  options.className = "module-diff-options";
  const holder = document.createElement("div");
  const show = () => {
    const lines = diffLines(oldText, newText, { characterDiff: inline.checked, similarityThreshold: 0.5 });
    holder.replaceChildren(diffLinesPanel(lines, { skipUnchanged: skip.checked, showPrefixes: prefixes.checked }));
  };
  const skip = optionBox(options, "module-diff-skip-unchanged", t("diff-skip-unchanged", "Skip unchanged lines"), store, DIFF_SKIP_UNCHANGED, show);
  const prefixes = optionBox(options, "module-diff-prefixes", t("diff-show-prefixes", "Show +/- prefixes"), store, DIFF_SHOW_PREFIXES, show);
  const inline = optionBox(options, "module-diff-inline", t("diff-inline", "Show inline diff"), store, DIFF_INLINE, show);
  panel.append(options, holder);
  show();
  return panel;
}

/** Shows the dialog over the two legacy-form texts; a failure is logged and told in the dialog. */
export async function openModuleDiff(oldText: string, newText: string, store: DiffOptionStore): Promise<void> {
  const content = document.createElement("div");
  content.className = "module-diff-dialog";
  try {
    const tabs = document.createElement("div");
    tabs.className = "module-diff-tabs";
    const pages = [
      { name: "structural", label: t("diff-structural", "Structural"), page: structuralPanel(oldText, newText) },
      { name: "textual", label: t("diff-textual", "Textual"), page: textualPanel(oldText, newText, store) },
    ];
    const buttons = pages.map(({ name, label, page }) => {
      const button = document.createElement("button");
      button.type = "button";
      button.className = `module-diff-tab module-diff-tab-${name}`;
      button.textContent = label;
      button.addEventListener("click", () => choose(page));
      return button;
    });
    const choose = (chosen: HTMLElement) => {
      pages.forEach(({ page }, i) => {
        page.hidden = page !== chosen;
        buttons[i]!.classList.toggle("module-diff-tab-active", page === chosen);
      });
    };
    tabs.append(...buttons);
    content.append(tabs, ...pages.map(({ page }) => page));
    choose(pages[0]!.page);
  } catch (error) {
    console.error("Error showing module diff:", error);
    content.replaceChildren(t("diff-failed", "Error showing module diff"));
  }
  await openDialog(t("diff-title", "Module Diff"), content, ["CLOSE"], { sizePercent: 80 });
}
