// The name of what was clicked: the element's own title or label, a button's
// or link's text, an input's value or placeholder, the main text of an
// element with a control role; else the same on its children, its parent and
// up to two more ancestors. Cut to the configured length with "…".

const ATTRIBUTES = ["title", "aria-label", "data-hint", "data-tooltip"];
const ROLES = new Set(["menuitem", "button", "option", "tab", "link"]);
const SKIPPED_CLASSES = ["key-hint", "no-select", "icon"];

const collapse = (text: string | null | undefined) => (text ?? "").replace(/\s+/g, " ").trim();

function attributeLabel(element: Element): string {
  for (const name of ATTRIBUTES) {
    const value = collapse(element.getAttribute(name));
    if (value !== "") return value;
  }
  return "";
}

/** The first text of an element, skipping hints, icons and drawings, preferring a child's title. */
function mainText(element: Element): string {
  for (const node of Array.from(element.childNodes)) {
    if (node.nodeType === 3) {
      const text = collapse(node.textContent);
      if (text !== "") return text;
      continue;
    }
    if (!(node instanceof Element)) continue;
    if (node.tagName === "svg" || node.tagName === "SVG" || node.tagName === "I") continue;
    if (SKIPPED_CLASSES.some((name) => node.classList.contains(name))) continue;
    const title = collapse(node.getAttribute("title"));
    if (title !== "") return title;
    const inner = mainText(node);
    if (inner !== "") return inner;
  }
  return "";
}

function ownLabel(element: Element): string {
  const attribute = attributeLabel(element);
  if (attribute !== "") return attribute;
  const tag = element.tagName;
  if (tag === "BUTTON" || tag === "A") {
    const text = collapse(element.textContent);
    if (text !== "") return text;
  }
  if (tag === "INPUT" || tag === "TEXTAREA") {
    const input = element as HTMLInputElement;
    const text = collapse(input.value) || collapse(input.placeholder);
    if (text !== "") return text;
  }
  const role = element.getAttribute("role");
  if (role !== null && ROLES.has(role)) return mainText(element);
  return "";
}

function childLabel(element: Element, depth: number): string {
  if (depth === 0) return "";
  for (const child of Array.from(element.children)) {
    const label = attributeLabel(child) || childLabel(child, depth - 1);
    if (label !== "") return label;
  }
  return "";
}

export function cut(text: string, maxLength: number): string {
  return text.length > maxLength ? `${text.slice(0, maxLength - 1)}…` : text;
}

/** The label of the clicked element, or "" when nothing names it. */
export function clickLabel(target: Element | null, maxLength: number): string {
  if (target === null) return "";
  let label = ownLabel(target) || childLabel(target, 2);
  const parent = target.parentElement;
  if (label === "" && parent !== null) label = ownLabel(parent) || childLabel(parent, 1);
  let ancestor = parent?.parentElement ?? null;
  for (let i = 0; label === "" && ancestor !== null && i < 2; i++, ancestor = ancestor.parentElement) label = ownLabel(ancestor);
  return cut(label, maxLength);
}
