// `TreeView`: rows of a tree of entries, indented by depth, with arrows that
// expand and collapse, children loaded on demand (a spinner row while the
// loader runs), single or multiple selection and click callbacks. A node's
// path is its parent's path + "/" + its id.
import { iconSvg, ICON_PATHS } from "./icons";

export interface TreeEntry {
  id: string;
  text: string;
  /** SVG path data in the 100 x 100 view box. */
  icon?: string;
  children?: TreeEntry[];
  /** The children come from the loader when the node opens the first time. */
  lazy?: boolean;
  /** Default true. */
  selectable?: boolean;
}

export interface TreeViewOptions {
  multiSelect?: boolean;
  highlightSelection?: boolean;
  onSelect?(selection: ReadonlySet<string>): void;
  onClick?(id: string, path: string): void;
  onDoubleClick?(id: string, path: string): void;
  loader?(id: string, path: string): Promise<TreeEntry[]>;
}

const INDENT_PX = 16;

interface Node {
  entry: TreeEntry;
  path: string;
  depth: number;
  expanded: boolean;
  loading: boolean;
  loaded: boolean;
}

export class TreeView {
  readonly element: HTMLElement;
  private entries: TreeEntry[] = [];
  private readonly nodes = new Map<string, Node>();
  private readonly selection = new Set<string>();
  private pendingExpandDepth: number | undefined;

  constructor(private readonly options: TreeViewOptions = {}) {
    this.element = document.createElement("div");
    this.element.className = "tree-view";
    this.element.setAttribute("role", "tree");
  }

  setEntries(entries: TreeEntry[]): void {
    this.entries = entries;
    const expanded = new Set([...this.nodes.values()].filter((n) => n.expanded).map((n) => n.path));
    this.nodes.clear();
    this.index(entries, "", 0, expanded);
    if (this.pendingExpandDepth !== undefined) {
      const depth = this.pendingExpandDepth;
      this.pendingExpandDepth = undefined;
      this.expandAll(depth);
    } else {
      this.render();
    }
  }

  private index(entries: readonly TreeEntry[], parent: string, depth: number, expanded: ReadonlySet<string>): void {
    for (const entry of entries) {
      const path = parent === "" ? entry.id : `${parent}/${entry.id}`;
      this.nodes.set(path, { entry, path, depth, expanded: expanded.has(path), loading: false, loaded: !entry.lazy });
      if (entry.children) this.index(entry.children, path, depth + 1, expanded);
    }
  }

  /** Expands every node with children (not lazy ones) above the depth limit; before the first entries, after them. */
  expandAll(depthLimit = Infinity): void {
    if (this.entries.length === 0) {
      this.pendingExpandDepth = depthLimit;
      return;
    }
    for (const node of this.nodes.values()) {
      if (node.depth < depthLimit && !node.entry.lazy && (node.entry.children?.length ?? 0) > 0) node.expanded = true;
    }
    this.render();
  }

  expand(path: string): void {
    const node = this.nodes.get(path);
    if (node === undefined || node.expanded) return;
    node.expanded = true;
    if (!node.loaded) void this.load(node);
    this.render();
  }

  toggle(path: string): void {
    const node = this.nodes.get(path);
    if (node === undefined) return;
    if (node.expanded) {
      node.expanded = false;
      this.render();
    } else {
      this.expand(path);
    }
  }

  isExpanded(path: string): boolean {
    return this.nodes.get(path)?.expanded ?? false;
  }

  isSelected(path: string): boolean {
    return this.selection.has(path);
  }

  select(paths: Iterable<string>, silent = false): void {
    this.selection.clear();
    for (const path of paths) if (this.nodes.get(path)?.entry.selectable !== false) this.selection.add(path);
    this.render();
    if (!silent) this.options.onSelect?.(this.selection);
  }

  selectOne(path: string, silent = false): void {
    this.select([path], silent);
  }

  private async load(node: Node): Promise<void> {
    if (node.loading || node.loaded || this.options.loader === undefined) return;
    node.loading = true;
    this.render();
    try {
      node.entry.children = await this.options.loader(node.entry.id, node.path);
      this.index(node.entry.children, node.path, node.depth + 1, new Set());
    } catch (error) {
      console.warn("Tree dynamic load failed", node.path, error);
      node.entry.children = [];
    }
    node.loading = false;
    node.loaded = true;
    this.render();
  }

  private render(): void {
    const rows: HTMLElement[] = [];
    const walk = (entries: readonly TreeEntry[], parent: string) => {
      for (const entry of entries) {
        const path = parent === "" ? entry.id : `${parent}/${entry.id}`;
        const node = this.nodes.get(path);
        if (node === undefined) continue;
        rows.push(this.row(node));
        if (!node.expanded) continue;
        if (node.loading) rows.push(this.spinnerRow(node.depth + 1));
        else if (entry.children) walk(entry.children, path);
      }
    };
    walk(this.entries, "");
    this.element.replaceChildren(...rows);
  }

  private spinnerRow(depth: number): HTMLElement {
    const row = document.createElement("div");
    row.className = "tree-row tree-loading";
    row.style.paddingLeft = `${depth * INDENT_PX}px`;
    const spinner = document.createElement("span");
    spinner.className = "loading-animation dots";
    spinner.style.setProperty("--loading-size", "40px");
    for (let i = 0; i < 3; i++) spinner.append(document.createElement("span"));
    row.append(spinner);
    return row;
  }

  private row(node: Node): HTMLElement {
    const { entry, path } = node;
    const row = document.createElement("div");
    row.className = "tree-row";
    row.dataset.path = path;
    row.setAttribute("role", "treeitem");
    row.style.paddingLeft = `${node.depth * INDENT_PX}px`;
    const hasChildren = entry.lazy === true || (entry.children?.length ?? 0) > 0;
    if (hasChildren) row.setAttribute("aria-expanded", String(node.expanded));
    const arrow = document.createElement("span");
    arrow.className = `tree-arrow ${node.expanded ? "arrow-down" : "arrow-right"}`;
    arrow.style.visibility = hasChildren ? "visible" : "hidden";
    arrow.append(iconSvg(node.expanded ? ICON_PATHS["arrow-down"] : ICON_PATHS["arrow-right"], { width: 12, height: 12, strokeWidth: 10 }));
    arrow.addEventListener("click", (event) => {
      event.stopPropagation();
      this.toggle(path);
    });
    row.append(arrow);
    if (this.options.multiSelect) {
      const box = document.createElement("input");
      box.type = "checkbox";
      box.checked = this.selection.has(path);
      row.append(box);
    }
    if (entry.icon !== undefined) row.append(iconSvg(entry.icon, { width: 16, height: 16 }));
    const label = document.createElement("span");
    label.className = "tree-label";
    label.textContent = entry.text;
    row.append(label);
    if (this.options.highlightSelection && [...this.selection][0] === path) row.classList.add("selected");
    row.addEventListener("click", () => this.click(node));
    row.addEventListener("dblclick", () => this.options.onDoubleClick?.(entry.id, path));
    return row;
  }

  private click(node: Node): void {
    const { entry, path } = node;
    if (this.options.multiSelect) {
      if (this.selection.has(path)) this.selection.delete(path);
      else if (entry.selectable !== false) this.selection.add(path);
      this.render();
      this.options.onSelect?.(this.selection);
    } else if (entry.selectable !== false) {
      this.selectOne(path);
    }
    this.options.onClick?.(entry.id, path);
  }
}
