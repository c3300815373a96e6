// The plan gallery's list entries, their line and the name an opened plan gets.
import { describe, expect, it } from "vitest";
import { galleryEntriesOf, galleryInfoLine, galleryPlanName } from "./plan_gallery_dialog";

describe("gallery entries", () => {
  const [entry, bare] = galleryEntriesOf({
    entries: [
      { id: "7", title: "Harbour <b>", authorName: "Ann", license: "cc-by-sa", planPath: "/gallery/plans/7.qzf", imagePath: "/gallery/images/7.webp", up: 4, down: 1 },
      { id: "8", title: "  ", planPath: "plans/8.qzf", license: "custom", up: "many" },
      { id: "9", title: "no plan" },
      "not an entry",
    ],
  });

  it("keeps the entries with a plan path; missing texts read empty and counts 0", () => {
    expect(galleryEntriesOf({ entries: "none" })).toEqual([]);
    expect(bare).toEqual({ id: "8", title: "  ", authorName: "", license: "custom", planPath: "plans/8.qzf", imagePath: "", up: 0, down: 0 });
  });

  it.each([
    [true, "by Ann · CC BY-SA 4.0 · ▲4 · ▼1"],
    [false, "by Ann · CC BY-SA 4.0"],
  ])("signed in %s, the line reads %s", (signedIn, line) => {
    expect(galleryInfoLine(entry!, signedIn)).toBe(line);
  });

  it("an unknown licence shows as given; an empty title names the plan \"plan\"", () => {
    expect([galleryInfoLine(bare!, false), galleryPlanName(bare!), galleryPlanName(entry!)]).toEqual(["custom", "plan.qzf", "Harbour <b>.qzf"]);
  });
});
