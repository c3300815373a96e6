// @vitest-environment happy-dom
// The track library selection's rules: which rows are listed, their order,
// the source texts; the list table's sorting, selection and keys; and the
// search matching the filter uses.
import { describe, expect, it } from "vitest";
import { matchesSearch, searchIndex } from "../../io/widgets/search_match";
import { ListTable } from "./list_table";
import { favouriteOrder, isRowShown, sourceText, type LibraryRow, type RowVisibility } from "./track_library_selection";

const row = (name: string, extra: Partial<LibraryRow> = {}): LibraryRow => ({
  name, manufacturer: "Quillmore Trackworks", system: "HO", scale: 87, otherNames: "", status: "", origin: "official", replacesShipped: false, shippedChanged: false, ...extra,
});
const rules = (extra: Partial<RowVisibility> = {}): RowVisibility => ({ query: "", showDiscontinued: false, onlyOwn: false, favourites: new Set(), selected: new Set(), ...extra });

describe("the rows of Select Modules", () => {
  it.each([
    ["an active library", row("A", { status: "active" }), rules(), true],
    ["a library without status", row("A"), rules(), true],
    ["a deprecated one, even when favourite", row("A", { status: "deprecated" }), rules({ favourites: new Set(["A"]) }), false],
    ["a discontinued one", row("A", { status: "discontinued" }), rules(), false],
    ["a discontinued one with the archive box", row("A", { status: "discontinued" }), rules({ showDiscontinued: true }), true],
    ["a discontinued favourite", row("A", { status: "discontinued" }), rules({ favourites: new Set(["A"]) }), true],
    ["a maker that matches the filter", row("A"), rules({ query: "quill" }), true],
    ["a word inside a name", row("Roco Line"), rules({ query: "oco" }), false],
    ["a filter that does not match", row("A"), rules({ query: "märklin" }), false],
    ["a selected one the filter misses", row("A"), rules({ query: "märklin", selected: new Set(["A"]) }), true],
    ["a shipped one with only own modules", row("A"), rules({ onlyOwn: true }), false],
    ["an own one with only own modules", row("A", { origin: "library" }), rules({ onlyOwn: true }), true],
  ])("%s is shown: %s", (_name, library, visibility, shown) => {
    expect(isRowShown(library, visibility)).toBe(shown);
  });

  it("orders favourites first, then the selected, then by name", () => {
    const rows = ["D", "C", "B", "A"].map((name) => row(name));
    rows.sort(favouriteOrder(new Set(["C"]), new Set(["D"])));
    expect(rows.map((r) => r.name)).toEqual(["C", "D", "A", "B"]);
  });

  it.each([
    [row("A"), "Comes with Quarn"],
    [row("A", { origin: "library", replacesShipped: true, shippedChanged: true }), "Your own version, replacing the one that comes with Quarn. Quarn's version has changed since you took it over — click to use Quarn's version again"],
    [row("A", { origin: "library" }), "From your module library — click to remove it from your library"],
    [row("A", { origin: "plan" }), "Comes with the open plan and is not stored in your library"],
  ])("the source text of %j", (library, text) => {
    expect(sourceText(library)).toBe(text);
  });
});

describe("the list table", () => {
  const table = () => {
    const t = new ListTable<{ id: string; n: number }>({
      columns: [{ id: "n", title: "N", comparator: (a, b) => a.n - b.n, descendingFirst: true }],
      cell: (_c, r) => String(r.n),
      rowId: (r) => r.id,
      multiSelect: true,
    });
    t.setData([{ id: "a", n: 2 }, { id: "b", n: 3 }, { id: "c", n: 1 }]);
    document.body.append(t.element);
    return t;
  };
  const shown = (t: ReturnType<typeof table>) => [...t.element.querySelectorAll("tbody tr")].map((r) => (r as HTMLElement).dataset.rowId);

  it("without a sort column shows the selected rows first; a header click sorts, descending first when marked", () => {
    const t = table();
    t.select(["c"]);
    expect(shown(t)).toEqual(["c", "a", "b"]);
    (t.element.querySelector('th[data-column="n"]') as HTMLElement).click();
    expect(shown(t)).toEqual(["b", "a", "c"]);
    expect(t.element.querySelector('th[data-column="n"]')!.textContent).toBe("N ↓");
    (t.element.querySelector('th[data-column="n"]') as HTMLElement).click();
    expect(shown(t)).toEqual(["c", "a", "b"]);
  });

  it("toggles rows by checkbox and Space, and a filter hides rows", () => {
    const t = table();
    (t.element.querySelector('tr[data-row-id="b"] input') as HTMLInputElement).dispatchEvent(new MouseEvent("click", { bubbles: true }));
    expect([...t.selection]).toEqual(["b"]);
    expect(shown(t)).toEqual(["b", "a", "c"]);
    // ArrowDown puts the focus mark on the first row, Space toggles it.
    t.element.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowDown", bubbles: true }));
    expect(t.element.querySelector("tr.focused")?.getAttribute("data-row-id")).toBe("b");
    t.element.dispatchEvent(new KeyboardEvent("keydown", { key: " ", bubbles: true }));
    expect([...t.selection]).toEqual([]);
    t.setFilter((r) => r.n > 1);
    expect(shown(t)).toEqual(["a", "b"]);
  });
});

describe("search matching", () => {
  it.each([
    ["Märklin C-Gleis", "marklin", true],
    ["Märklin C-Gleis", "maerklin", true],
    ["Märklin C-Gleis", "gleis", true],
    ["Märklin C-Gleis", "c gleis", true],
    ["Märklin C-Gleis", "leis", false],
    ["Peco Streamline", "", true],
  ])("%s matches %s: %s", (text, query, matches) => {
    expect(matchesSearch(searchIndex(text), query)).toBe(matches);
  });
});
