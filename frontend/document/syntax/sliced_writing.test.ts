import { describe, expect, it } from "vitest";
import { generatedPlan } from "../testing/generated_plan";
import type { DocumentNode } from "./document_node";
import { encodeUtf8Document, encodeUtf8DocumentSliced } from "./layout_writer";
import { TimeSlices } from "../../platform/core/time_slices";

/** Slices of no budget: a pause after every node. */
function everyStep(): TimeSlices {
  return new TimeSlices({ yieldNow: async () => {}, budgetMs: 0 });
}

const deep = (levels: number): DocumentNode => {
  let node: DocumentNode = { _type: "Leaf", v: "end" };
  for (let i = 0; i < levels; i++) node = { _type: "Group", id: String(i), _items: [node, { _type: "Text", text: `t${i}` }] };
  return node;
};

const trees: [string, DocumentNode][] = [
  ["a root without children", { _type: "Plan", version: "5" }],
  ["a root with an empty child list", { _type: "Plan", version: "5", _items: [] }],
  ["a root with text content", { _type: "Note", _content: "plain <already> text" }],
  [
    "escapes, non-ASCII, surrogate pairs and lone surrogates at value ends",
    {
      _type: "Plan",
      _items: [
        { _type: "Text", text: 'a\\b & "c" \'d\'' },
        { _type: "Text", text: "Zürich 東京 🚂" },
        { _type: "Text", text: "high \ud83d" },
        { _type: "Text", text: "\ude82 low" },
        { _type: "Empty", _items: [] },
        { _type: "Para", _content: "🚂\ud83d" },
        { _type: "Text", _content: "\ude82" },
      ],
    },
  ],
  ["nesting 60 groups deep", deep(60)],
  ["a generated plan of 150 elements", generatedPlan(150)],
];

describe("the sliced document writer", () => {
  it.each(trees)("writes the bytes of the whole writer for %s", async (_name, tree) => {
    const slices = everyStep();
    expect(await encodeUtf8DocumentSliced(tree, slices)).toEqual(encodeUtf8Document(tree));
  });

  it("pauses between nodes when the budget is spent, and not at all within the budget", async () => {
    const tree = generatedPlan(150);
    const paused = everyStep();
    await encodeUtf8DocumentSliced(tree, paused);
    expect(paused.pauses).toBeGreaterThan(150);
    const whole = new TimeSlices({ yieldNow: async () => {}, budgetMs: Number.POSITIVE_INFINITY });
    expect(await encodeUtf8DocumentSliced(tree, whole)).toEqual(encodeUtf8Document(tree));
    expect(whole.pauses).toBe(0);
  });

  it("takes the root's items from a stream one at a time, promises among them, with the same bytes", async () => {
    const tree = generatedPlan(150);
    const items = tree._items as DocumentNode[];
    const chunkBefore: number[] = [];
    let written = 0;
    const slices = new TimeSlices({ yieldNow: async () => void written++, budgetMs: 0 });
    function* stream(): Generator<DocumentNode | Promise<DocumentNode>> {
      for (let i = 0; i < items.length; i++) {
        // Each item is asked for only after the previous one was written (a pause follows every write).
        chunkBefore.push(written);
        yield i % 3 === 0 ? Promise.resolve(items[i]!) : items[i]!;
      }
    }
    const bytes = await encodeUtf8DocumentSliced({ ...tree, _items: [] }, slices, stream());
    expect(bytes).toEqual(encodeUtf8Document(tree));
    expect(chunkBefore.every((pauses, i) => i === 0 || pauses > chunkBefore[i - 1]!)).toBe(true);
  });

  it("abandons the work with its error when the watched revision changes during a pause", async () => {
    let revision = 0;
    const slices = new TimeSlices({ yieldNow: async () => void revision++, budgetMs: 0 });
    slices.watch(() => revision);
    await expect(encodeUtf8DocumentSliced(generatedPlan(20), slices)).rejects.toThrow("the work was abandoned: its source changed between two slices");
  });
});
