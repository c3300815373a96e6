// The station list of a `ParamLoft`, shown by the loft editor and by the
// multipart editor for a loft part: "Add cross-section" and "Remove" (only
// with more than two stations), then one row per station in x order with its
// number, position, half width, floor and roof height and, in developer
// mode, tilt, yaw and twist. Focusing or pressing a row selects its station;
// a changed field stores that station (floor kept below roof, half-width at
// least 1, a folding turn cut back) as one step of the owner.
import { tr } from "../../platform/i18n/page_translator";
import { element } from "../../platform/ui/element";
import { enteredNumber, handFocusToRow } from "../../editor/dialogs/parameter_editor";
import { numberText } from "../../editor/units/number_text";
import type { ParametricObject } from "../framework/parametric_object";
import { loftProfile } from "./loft";
import type { LoftStation } from "./loft_kinds";
import { addStation, editStation, loftStations, orderByX, removeStation, SELECTED_STATION } from "./loft_stations";

interface Column {
  field: keyof LoftStation;
  unit: string;
}

const LENGTH_COLUMNS: readonly Column[] = [
  { field: "x", unit: "mm" },
  { field: "halfWidth", unit: "mm" },
  { field: "z0", unit: "mm" },
  { field: "z1", unit: "mm" },
];

const ANGLE_COLUMNS: readonly Column[] = [
  { field: "tilt", unit: "°" },
  { field: "yaw", unit: "°" },
  { field: "twist", unit: "°" },
];

function columnLabel(column: Column): string {
  switch (column.field) {
    case "x":
      return tr("loft-editor/x", "Position along the sweep");
    case "halfWidth":
      return tr("loft-editor/halfWidth", "Half width");
    case "z0":
      return tr("loft-editor/z0", "Floor height");
    case "z1":
      return tr("loft-editor/z1", "Roof height");
    case "tilt":
      return tr("loft-editor/tilt", "Tilt");
    case "yaw":
      return tr("loft-editor/yaw", "Yaw");
    default:
      return tr("loft-editor/twist", "Twist");
  }
}

/** What the list needs of its owner. */
export interface StationListHost {
  /** The loft as it is now (a new object after each step). */
  loft(): ParametricObject;
  /** One step of the owner: the change applied to the loft. */
  write(change: (loft: ParametricObject) => void): void;
  /** The selected station changed: the handles and drawings follow. */
  selectionChanged(): void;
  developer(): boolean;
}

export class LoftStationList {
  /** The selected station (-1 none; past the end selects the last). */
  selected = -1;
  readonly element = element("div", "loft-editor");
  /** The list's header, where an owner adds its own buttons. */
  readonly header = element("div", "loft-editor-header");
  private readonly list = element("div", "loft-editor-stations");
  private readonly removeButton = element("button", "loft-editor-remove", tr("loft-editor/remove", "Remove"));
  /** The station count the rows were built for. */
  private builtFor = -1;

  constructor(private readonly host: StationListHost) {
    const add = element("button", "loft-editor-add", tr("loft-editor/add", "Add cross-section"));
    add.type = "button";
    add.addEventListener("click", () => this.host.write((loft) => (this.selected = addStation(loft.view(), this.selectedIndex()))));
    this.removeButton.type = "button";
    this.removeButton.addEventListener("click", () =>
      this.host.write((loft) => {
        const next = removeStation(loft.view(), this.selectedIndex());
        if (next !== undefined) this.selected = next;
      }),
    );
    this.header.append(element("span", "loft-editor-title", tr("loft-editor/title", "Cross-sections")), add, this.removeButton);
    const captions = element("div", "loft-editor-captions", tr("loft-editor/columns", "along · half width · floor · roof"));
    if (host.developer()) captions.append(element("br", ""), tr("loft-editor/angle-columns", "tilt · yaw · twist"));
    this.element.append(this.header, captions, this.list);
  }

  private columns(): readonly Column[] {
    return this.host.developer() ? [...LENGTH_COLUMNS, ...ANGLE_COLUMNS] : LENGTH_COLUMNS;
  }

  /** The selected index within the stations now; -1 (none) stays. */
  selectedIndex(): number {
    const count = loftStations(this.host.loft().view()).length;
    return this.selected < 0 ? -1 : Math.min(this.selected, count - 1);
  }

  select(index: number): void {
    if (this.selected === index) return;
    this.selected = index;
    this.show();
    this.host.selectionChanged();
  }

  /** Rows in x order; rebuilt when the stations changed in number, else refreshed except the field holding the focus. */
  show(): void {
    const loft = this.host.loft();
    loft.runtime.set(SELECTED_STATION, this.selectedIndex());
    const stations = loftStations(loft.view());
    this.removeButton.disabled = stations.length <= 2;
    const order = orderByX(stations);
    if (stations.length !== this.builtFor) this.buildRows(stations.length);
    const selected = this.selectedIndex();
    [...this.list.children].forEach((row, position) => {
      const index = order[position]!;
      const station = stations[index]!;
      const html = row as HTMLElement;
      html.dataset.station = String(index);
      html.classList.toggle("selected", index === selected);
      html.querySelector(".loft-editor-number")!.textContent = String(position + 1);
      for (const input of html.querySelectorAll<HTMLInputElement>("input")) {
        if (input.ownerDocument.activeElement === input) continue;
        const field = input.dataset.field as keyof LoftStation;
        input.value = numberText(station[field], 1);
        input.classList.remove("invalid");
      }
    });
  }

  private buildRows(count: number): void {
    this.builtFor = count;
    const rows = Array.from({ length: count }, () => {
      const row = element("div", "loft-editor-row");
      row.tabIndex = -1;
      row.append(element("span", "loft-editor-number"));
      row.addEventListener("pointerdown", () => this.select(Number(row.dataset.station)));
      row.addEventListener("focusin", () => this.select(Number(row.dataset.station)));
      for (const column of this.columns()) {
        const input = element("input", "loft-editor-field");
        input.type = "text";
        input.spellcheck = false;
        input.dataset.field = column.field;
        input.title = `${columnLabel(column)} (${column.unit})`;
        input.setAttribute("aria-label", columnLabel(column));
        input.addEventListener("change", () => this.fieldChanged(Number(row.dataset.station), column.field, input));
        // Enter takes the value and, when it is valid, moves the focus from the field to its row: the
        // edit commands that follow (Ctrl+Z) go to the editor, not to the field's own text history.
        input.addEventListener("keydown", (event) => {
          if (event.key === "Enter" && this.fieldChanged(Number(row.dataset.station), column.field, input)) handFocusToRow(row);
        });
        row.append(input);
      }
      return row;
    });
    this.list.replaceChildren(...rows);
  }

  /** Writes the field's value to its station; false when it is not a number (the field is marked). */
  private fieldChanged(index: number, field: keyof LoftStation, input: HTMLInputElement): boolean {
    const view = this.host.loft().view();
    const value = enteredNumber(input.value, view);
    const station = loftStations(view)[index];
    if (value === undefined || station === undefined) {
      input.classList.toggle("invalid", value === undefined);
      return false;
    }
    if (value === station[field]) return true;
    this.selected = index;
    this.host.write((loft) => void editStation(loft.view(), loftProfile(loft.view()).regions, index, { [field]: value }, field === "z0" ? "roof" : "floor"));
    input.value = numberText(loftStations(this.host.loft().view())[index]?.[field] ?? value, 1);
    return true;
  }
}
