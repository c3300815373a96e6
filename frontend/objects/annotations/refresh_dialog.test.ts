import { describe, expect, it } from "vitest";
import { Box3 } from "../../platform/core/box";
import { LayerSet } from "../../document/plan/layers";
import { PlanModel } from "../../document/plan/plan_model";
import type { VectorEditor } from "../../editor/core/vector_editor";
import { TrackAnnotation } from "../../track/drawing/track_annotation";
import type { RefExt } from "../../track/placed/ref_ext";
import { deadEnd } from "../../sim/testing/track_fixtures";
import { annotationRows, refreshRows, startsMarked } from "./refresh_dialog";
import type { ProductContext } from "./region_products";

describe("the annotation list and its refresh", () => {
  it("has a row per region and one per marker in no region, marks those that need it, and refreshes the marked ones in one step with its report", async () => {
    const fixture = await deadEnd(4);
    const model = new PlanModel({ data: new Map([["modules", fixture.plan.modules]]) });
    for (const piece of fixture.pieces) piece.context = model.context;
    model.add(fixture.pieces);
    const layers = new LayerSet();
    const context: ProductContext = { model, layers, changeLayers: (action) => action(layers), bounds: () => new Box3() };
    const [p1, p2, p3] = fixture.pieces as RefExt[];
    const marker = (id: string, piece: RefExt | undefined, address: string, regionId = "") => {
      const m = new TrackAnnotation();
      m.context = model.context;
      m.id = id;
      m.ensureDefaults();
      m.parameters.set("regionId", "s", regionId);
      if (piece !== undefined) m.setAnchor(piece.id, address);
      model.add([m]);
    };
    marker("m1", p1, "c0,c1,100");
    marker("m2", p3, "c1,c0,130");
    marker("m3", p2, "c0,c1,20", "other");
    marker("m4", undefined, "");
    const rows = annotationRows(context);
    expect(rows.map((row) => [row.id, row.row, row.markerCount, row.status, row.track === "", startsMarked(row)])).toEqual([
      ["region:m1,m2", 1, 2, "stale", false, true],
      ["region:m3", 2, 1, "inconsistent", false, true],
      ["region:m4", undefined, 1, "dangling", true, false],
    ]);
    const editor = { model, rebuildScene: () => {} } as unknown as VectorEditor;
    const steps = model.history.length;
    expect(refreshRows(editor, context, rows)).toEqual({
      message: "Refreshed 1 region(s).",
      warning: "1 inconsistent, 0 unresolved, 1 not on a track — those were not applied.",
    });
    expect(model.history.length).toBe(steps + 1);
    expect(annotationRows(context).map((row) => row.status)).toEqual(["applied", "inconsistent", "dangling"]);
  });
});
