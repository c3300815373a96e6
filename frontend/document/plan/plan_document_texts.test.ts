// Reading plans with the single-line texts of older plans: in a legacy plan
// every `Text` (also inside groups) becomes a `TextRect`; a current plan keeps it.
import { describe, expect, it, vi } from "vitest";
import { TextElement } from "../drawing/text_element";
import { TextRect } from "../drawing/text_rect";
import { readDocumentText } from "../syntax/layout_reader";
import { PlanDocument, readPlanDocument } from "./plan_document";
import { PlanModel } from "./plan_model";
import { planRegistry } from "./testing/plan_fixtures";

function open(text: string): PlanDocument {
  const plan = new PlanDocument(new PlanModel(), { registry: planRegistry() });
  const log = vi.spyOn(console, "log").mockImplementation(() => undefined);
  readPlanDocument(readDocumentText(text)!, plan);
  log.mockRestore();
  return plan;
}

describe("texts of older plans", () => {
  it("a legacy plan's texts become text boxes with the same id, layer and text, also inside groups", () => {
    const plan = open('<Plan><Text name="4" layer="2" text="Yard" size="-30" bold="true"/><Group name="5"><Text name="6" text="Shed"/></Group></Plan>');
    const box = plan.model.find("4");
    expect(box).toBeInstanceOf(TextRect);
    const rect = box as TextRect;
    expect([rect.type, rect.kind, rect.layer, rect.sizeMode]).toEqual(["TextRect", "text_rect", "2", "unlimited"]);
    expect(rect.richText()!.plainString()).toBe("Yard");
    expect(rect.richText()!.runs[0]!.character.bold).toBe(true);
    expect(rect.width).toBeGreaterThan(0);
    const inner = plan.model.find("6")!;
    expect(inner).toBeInstanceOf(TextRect);
    expect(inner.parent).toBe(plan.model.find("5"));
  });

  it("a current plan keeps its texts", () => {
    const plan = open('<Plan version="5"><Text id="4" text="Yard"/></Plan>');
    expect(plan.model.find("4")).toBeInstanceOf(TextElement);
  });
});
