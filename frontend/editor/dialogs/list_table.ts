// `ListTable`: a table of rows with sortable columns, a filter, single or
// multiple selection (a checkbox column, optionally a select-all box), clicks
// with double click, Shift ranges and Ctrl toggles, and keyboard moves.
import { tr } from "../../platform/i18n/page_translator";

export type SortDirection = "ascending" | "descending";

export interface ListColumn<Row> {
  id: string;
  title: string;
  /** The title's text key (namespace "app"). */
  key?: string;
  comparator?: (a: Row, b: Row) => number;
  /** The first click sorts descending. */
  descendingFirst?: boolean;
  /** The tutorial target of the column's header. */
  teachId?: string;
}

export interface ListTableOptions<Row> {
  columns: ListColumn<Row>[];
  /** The cell's content: an element, or a text set as text. */
  cell(columnId: string, row: Row): HTMLElement | string;
  rowId(row: Row): string;
  multiSelect?: boolean;
  selectAllCheckbox?: boolean;
  /** In multi-select a click selects the row alone instead of toggling it. */
  clicksSelectAlone?: boolean;
  /** The tutorial target of the first row's checkbox. */
  checkboxTeachId?: string;
  onSelectionChange?(selection: ReadonlySet<string>): void;
  onRowClick?(id: string, row: Row): void;
  onDoubleClick?(id: string, row: Row): void;
}

const DOUBLE_CLICK_MS = 200;

export class ListTable<Row> {
  readonly element: HTMLElement;
  readonly selection = new Set<string>();
  private rows: Row[] = [];
  private filter: (row: Row) => boolean = () => true;
  private sortColumn: string | undefined;
  private direction: SortDirection = "ascending";
  private focusedId: string | undefined;
  private lastClicked: { id: string; time: number } | undefined;
  private readonly body: HTMLTableSectionElement;
  private readonly head: HTMLTableSectionElement;

  constructor(private readonly options: ListTableOptions<Row>) {
    this.element = document.createElement("div");
    this.element.className = "list-table";
    this.element.tabIndex = 0;
    const table = document.createElement("table");
    this.head = table.createTHead();
    this.body = table.createTBody();
    this.element.append(table);
    this.element.addEventListener("keydown", (event) => this.onKey(event));
  }

  setData(rows: readonly Row[]): void {
    this.rows = [...rows];
    this.render();
  }

  setFilter(filter: (row: Row) => boolean): void {
    this.filter = filter;
    this.render();
  }

  sortBy(columnId: string | undefined, direction: SortDirection = "ascending"): void {
    this.sortColumn = columnId;
    this.direction = direction;
    this.render();
  }

  /** The rows shown: filtered, then sorted by the sort column (selected rows first without one). */
  shownRows(): Row[] {
    const shown = this.rows.filter((row) => this.filter(row));
    const column = this.options.columns.find((c) => c.id === this.sortColumn);
    const sign = this.direction === "ascending" ? 1 : -1;
    const compare = column?.comparator ?? ((a: Row, b: Row) => Number(this.isSelected(b)) - Number(this.isSelected(a)));
    return shown.map((row, index) => ({ row, index })).sort((a, b) => sign * compare(a.row, b.row) || a.index - b.index).map((e) => e.row);
  }

  isSelected(row: Row): boolean {
    return this.selection.has(this.options.rowId(row));
  }

  select(ids: Iterable<string>): void {
    this.selection.clear();
    for (const id of ids) this.selection.add(id);
    this.changed();
  }

  toggle(id: string): void {
    if (this.selection.has(id)) this.selection.delete(id);
    else this.selection.add(id);
    this.changed();
  }

  private selectOne(id: string): void {
    this.select([id]);
  }

  private changed(): void {
    this.render();
    this.options.onSelectionChange?.(this.selection);
  }

  /** Rebuilds the header and the rows. */
  render(): void {
    const multi = this.options.multiSelect === true;
    const shown = this.shownRows();
    const headRow = document.createElement("tr");
    if (multi) {
      const cell = document.createElement("th");
      cell.className = "list-table-check";
      if (this.options.selectAllCheckbox) {
        const all = document.createElement("input");
        all.type = "checkbox";
        all.checked = shown.length > 0 && shown.every((row) => this.isSelected(row));
        all.addEventListener("change", () => {
          for (const row of shown) {
            const id = this.options.rowId(row);
            if (all.checked) this.selection.add(id);
            else this.selection.delete(id);
          }
          this.changed();
        });
        cell.append(all);
      }
      headRow.append(cell);
    }
    for (const column of this.options.columns) {
      const cell = document.createElement("th");
      cell.dataset.column = column.id;
      const title = column.key === undefined ? column.title : tr(column.key, column.title);
      cell.textContent = title + (this.sortColumn === column.id ? (this.direction === "ascending" ? " ↑" : " ↓") : "");
      if (column.teachId !== undefined) cell.dataset.teachId = column.teachId;
      if (column.comparator !== undefined) {
        cell.classList.add("sortable");
        cell.addEventListener("click", () => {
          if (this.sortColumn === column.id) this.sortBy(column.id, this.direction === "ascending" ? "descending" : "ascending");
          else this.sortBy(column.id, column.descendingFirst ? "descending" : "ascending");
        });
      }
      headRow.append(cell);
    }
    this.head.replaceChildren(headRow);
    this.body.replaceChildren(...shown.map((row, index) => this.rowElement(row, index, shown)));
  }

  private rowElement(row: Row, index: number, shown: readonly Row[]): HTMLTableRowElement {
    const id = this.options.rowId(row);
    const element = document.createElement("tr");
    element.dataset.rowId = id;
    if (this.selection.has(id)) element.classList.add("selected");
    if (this.focusedId === id) element.classList.add("focused");
    if (this.options.multiSelect) {
      const cell = document.createElement("td");
      cell.className = "list-table-check";
      const box = document.createElement("input");
      box.type = "checkbox";
      box.checked = this.selection.has(id);
      if (index === 0 && this.options.checkboxTeachId !== undefined) box.dataset.teachId = this.options.checkboxTeachId;
      box.addEventListener("click", (event) => {
        event.stopPropagation();
        this.toggle(id);
      });
      cell.append(box);
      element.append(cell);
    }
    for (const column of this.options.columns) {
      const cell = document.createElement("td");
      cell.dataset.column = column.id;
      const content = this.options.cell(column.id, row);
      if (typeof content === "string") cell.textContent = content;
      else cell.append(content);
      element.append(cell);
    }
    element.addEventListener("click", (event) => this.onClick(event, id, row, shown));
    return element;
  }

  private onClick(event: MouseEvent, id: string, row: Row, shown: readonly Row[]): void {
    const target = event.target;
    if (target instanceof Element && target.closest("input, button")) return;
    const now = performance.now();
    const plain = !event.shiftKey && !event.ctrlKey && !event.metaKey;
    if (plain && this.lastClicked?.id === id && now - this.lastClicked.time < DOUBLE_CLICK_MS) {
      this.lastClicked = undefined;
      this.options.onDoubleClick?.(id, row);
      return;
    }
    const previous = this.lastClicked?.id;
    this.lastClicked = { id, time: now };
    this.focusedId = id;
    if (this.options.multiSelect && event.shiftKey && previous !== undefined) {
      const ids = shown.map((r) => this.options.rowId(r));
      const [from, to] = [ids.indexOf(previous), ids.indexOf(id)].sort((a, b) => a - b);
      if (from! >= 0) for (const rangeId of ids.slice(from, to! + 1)) this.selection.add(rangeId);
      this.changed();
    } else if (event.ctrlKey || event.metaKey || (this.options.multiSelect && !this.options.clicksSelectAlone)) {
      this.toggle(id);
    } else {
      this.selectOne(id);
    }
    this.options.onRowClick?.(id, row);
  }

  private onKey(event: KeyboardEvent): void {
    // Escape and Tab still reach the dialog; every other key stays with the table.
    if (event.key === "Escape" || event.key === "Tab") return;
    const shown = this.shownRows();
    const ids = shown.map((row) => this.options.rowId(row));
    const at = this.focusedId === undefined ? -1 : ids.indexOf(this.focusedId);
    event.stopPropagation();
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      const next = Math.max(0, Math.min(ids.length - 1, at + (event.key === "ArrowDown" ? 1 : -1)));
      this.focusedId = ids[next];
      this.render();
      this.body.querySelector("tr.focused")?.scrollIntoView?.({ block: "nearest" });
    } else if (event.key === "Enter" && at >= 0) {
      event.preventDefault();
      this.options.onDoubleClick?.(ids[at]!, shown[at]!);
    } else if (event.key === " " && at >= 0) {
      event.preventDefault();
      if (this.options.multiSelect) this.toggle(ids[at]!);
      else this.selectOne(ids[at]!);
    }
  }

  /** Moves the keyboard focus into the table at its first row. */
  focusFirstRow(): void {
    this.focusedId = this.shownRows().map((row) => this.options.rowId(row))[0];
    this.render();
    this.element.focus();
  }
}
