// @vitest-environment happy-dom
import { describe, expect, it } from "vitest";
import { installManualSearch, searchManual, switchTarget, type ManualIndex } from "./manual_search";

const INDEX: ManualIndex = {
  documents: [
    { url: "index.html", title: "Welcome", headings: ["Track and plans"], text: "Quarn 5 plans model railways." },
    { url: "laying-track.html", title: "Laying track", headings: ["Curves", "Turnouts"], text: "Drag a piece from the quick-pick bar." },
    { url: "saving.html", title: "Saving and opening plans", headings: ["Save as"], text: "A plan is saved as a track file." },
    { url: "other.html", title: "Other", headings: [], text: "track" },
  ],
};

describe("manual search", () => {
  it.each([
    ["track", ["laying-track.html", "index.html", "saving.html", "other.html"]],
    ["TRACK curves", ["laying-track.html"]],
    ["plans", ["saving.html", "index.html"]],
    ["a plans", ["saving.html", "index.html"]],
    ["track nowhere", []],
    ["", []],
    ["x", []],
  ])("%j finds %j", (query, urls) => {
    expect(searchManual(INDEX, query).map((hit) => hit.url)).toEqual(urls);
  });

  it("lists at most 12 pages", () => {
    const many: ManualIndex = { documents: Array.from({ length: 20 }, (_, i) => ({ url: `${i}.html`, title: `Page ${i}`, headings: [], text: "" })) };
    expect(searchManual(many, "page")).toHaveLength(12);
  });

  it("loads the index on first focus and shows links, the empty text, or nothing", async () => {
    document.body.innerHTML = '<input id="searchfield" type="search" data-empty="Nothing found"><ul id="searchresults"></ul>';
    let loads = 0;
    installManualSearch(document, async () => (loads++, INDEX));
    const field = document.getElementById("searchfield") as HTMLInputElement;
    const list = document.getElementById("searchresults")!;
    const type = async (text: string) => {
      field.value = text;
      field.dispatchEvent(new Event("input"));
      for (let i = 0; i < 5; i++) await Promise.resolve();
    };
    field.dispatchEvent(new Event("focus"));
    expect(loads).toBe(1);
    await type("turnouts");
    expect(list.querySelector("a")!.getAttribute("href")).toBe("laying-track.html");
    expect(list.textContent).toBe("Laying track");
    await type("zzz");
    expect(list.textContent).toBe("Nothing found");
    await type("");
    expect(list.children).toHaveLength(0);
    expect(loads).toBe(1);
  });

  it("switches to the first preferred of de, en and fr", () => {
    expect(switchTarget(["it-IT", "fr-CH", "en"])).toBe("fr");
    expect(switchTarget(["EN_us"])).toBe("en");
    expect(switchTarget(["es", "zh"])).toBeUndefined();
  });
});
