// The reconcile answers and the libraries a plan carries that the user does
// not have: reading "reconcile.json" (bad entries dropped), the 10 newest per
// kind and name, the fingerprint that ignores the stamps, and the question
// asked once per library version, its answer reused until the version changes.
import { describe, expect, it } from "vitest";
import { memorySide } from "../../platform/testing/memory_store";
import type { DocumentNode } from "../syntax/document_node";
import { moduleFingerprint } from "./fingerprints";
import { NO_LIBRARY_VERSION, reconcileCarriedModules, type CarriedModule } from "./module_reconcile";
import { DECISIONS, DECISIONS_FILE, decisionsOf, ReconcileDecisions, withDecision, type Decision } from "./reconcile_decisions";

const encode = (value: unknown) => new TextEncoder().encode(JSON.stringify(value));
const decision = (plan: string, extra: Partial<Decision> = {}): Decision => ({ kind: "modules", name: "Yard", plan, library: "none", choice: "use-plan", ...extra });

describe("the decisions", () => {
  it("reading drops entries with an unknown kind or choice or a missing text; an unreadable file gives none", () => {
    const good = decision("p1");
    expect(
      decisionsOf(encode({ savedAt: 1, decisions: [good, { ...good, choice: "merge" }, { ...good, kind: "tracks" }, { ...good, plan: "" }, { ...good, library: 3 }, "x"] })),
    ).toEqual([good]);
    expect(decisionsOf(new TextEncoder().encode("{"))).toEqual([]);
    expect(decisionsOf(encode({ decisions: "none" }))).toEqual([]);
  });

  it("eleven decisions for the same module keep only the 10 newest; others are kept apart", () => {
    let list: Decision[] = [decision("v", { name: "Depot" })];
    for (let i = 1; i <= 11; i++) list = withDecision(list, decision(`p${i}`));
    expect(list.filter((d) => d.name === "Yard").map((d) => d.plan)).toEqual(["p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9", "p10", "p11"]);
    expect(list.filter((d) => d.name === "Depot")).toHaveLength(1);
  });

  it("a decision for the same fingerprints replaces the older one", () => {
    const list = withDecision([decision("p1"), decision("p2")], decision("p1", { choice: "keep-both" }));
    expect(list.map((d) => [d.plan, d.choice])).toEqual([["p2", "use-plan"], ["p1", "keep-both"]]);
  });

  it("remembered decisions are written to reconcile.json with savedAt and read back", async () => {
    const side = memorySide(DECISIONS);
    const decisions = new ReconcileDecisions(side, () => 1234);
    await decisions.remember(decision("p1"));
    expect(JSON.parse(new TextDecoder().decode((await side.files.read(DECISIONS_FILE))!))).toEqual({ savedAt: 1234, decisions: [decision("p1")] });
    expect(await new ReconcileDecisions(side).read()).toEqual([decision("p1")]);
  });
});

describe("the fingerprint of a library", () => {
  const module = (extra: Record<string, string> = {}): DocumentNode => ({ _type: "Module", name: "Yard", ...extra, _items: [{ _type: "Rail", name: "s1" }] });

  it("is lowercase hexadecimal SHA-256 that the stamps do not change, and the content does", () => {
    const plain = moduleFingerprint(module());
    expect(plain).toMatch(/^[0-9a-f]{64}$/);
    expect(moduleFingerprint(module({ created: "1", modified: "2", basedOn: "yard.qzf" }))).toBe(plain);
    expect(moduleFingerprint(module({ system: "N" }))).not.toBe(plain);
  });
});

describe("libraries the plan carries that the user does not have", () => {
  const yard = (rail: string): CarriedModule => ({ name: "Yard", document: { _type: "Module", name: "Yard", _items: [{ _type: "Rail", name: rail }] } });

  function run(carried: CarriedModule[], answers: ("use-plan" | "install-from-plan")[], decisions: ReconcileDecisions, own: readonly string[] = []) {
    const asked: string[] = [];
    const installed: string[] = [];
    const result = reconcileCarriedModules({
      carried: () => carried,
      hasOwnVersion: (name) => own.includes(name),
      decisions,
      askNotInLibrary: async (name) => (asked.push(name), answers.shift() ?? "use-plan"),
      installFromPlan: async (name) => void installed.push(name),
    });
    return { result, asked, installed };
  }

  it("a remembered answer is reused when the same plan opens again; after the library changes the question comes back", async () => {
    const decisions = new ReconcileDecisions(memorySide(DECISIONS));
    const first = run([yard("s1")], ["use-plan"], decisions);
    expect(await first.result).toEqual(new Map([["Yard", "use-plan"]]));
    const again = run([yard("s1")], [], decisions);
    expect(await again.result).toEqual(new Map([["Yard", "use-plan"]]));
    expect(again.asked).toEqual([]);
    const changed = run([yard("s2")], ["use-plan"], decisions);
    await changed.result;
    expect(changed.asked).toEqual(["Yard"]);
    expect((await decisions.read()).map((d) => [d.plan === moduleFingerprint(yard("s1").document), d.library])).toEqual([[true, NO_LIBRARY_VERSION], [false, NO_LIBRARY_VERSION]]);
  });

  it("Add to my library installs the plan's copy and is not remembered; a library the user has is not asked about", async () => {
    const decisions = new ReconcileDecisions(memorySide(DECISIONS));
    const added = run([yard("s1"), { name: "Shipped", document: { _type: "Module", name: "Shipped" } }], ["install-from-plan"], decisions, ["Shipped"]);
    await added.result;
    expect([added.asked, added.installed, await decisions.read()]).toEqual([["Yard"], ["Yard"], []]);
  });
});
