// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from "vitest";
import { installStateProbe, setStateSource, type StateSource } from "./state_probe";
import { stateHash } from "./state_hash";

const PLAN = `<?xml version="1.0" encoding="UTF-8"?>
<Plan version="5">
  <Properties><viewCfg camera="0,0,100;1,0,0;0,0,1"/><envCfg sun="1"/><title v="Yard"/></Properties>
  <RefExt id="a7" pos="1,2,0"/>
  <RefExt id="b9" pos="5,2,0"/>
  <Link from="x" to="a7"/>
</Plan>`;

afterEach(() => {
  setStateSource(null);
  document.body.replaceChildren();
});

describe("stateHash", () => {
  it("is 16 hexadecimal digits", () => {
    expect(stateHash(PLAN)).toMatch(/^[0-9a-f]{16}$/);
  });

  it("is unchanged by a camera move, other view settings and a renumbering", () => {
    const base = stateHash(PLAN);
    expect(stateHash(PLAN.replace("0,0,100", "40,-3,250"))).toBe(base);
    expect(stateHash(PLAN.replace('<envCfg sun="1"/>', '<envCfg sun="0.2"/><locationCfg lat="47"/><annotationScale v="2"/>'))).toBe(base);
    expect(stateHash(PLAN.replaceAll("a7", "q1").replaceAll("b9", "zz"))).toBe(base);
  });

  it.each([
    ["a text with < and >", '<Label id="a7" text="a<b>c"/>', '<Label id="a7" text="a<b>d"/>'],
    ["a text with quotes and an ampersand", '<Label id="a7" text="&quot;R&amp;D&apos;"/>', '<Label id="a7" text="&quot;R&amp;E&apos;"/>'],
    ["a text with a backslash", '<Label id="a7" text="C:\\\\x"/>', '<Label id="a7" text="C:\\\\y"/>'],
  ])("hashes the plan form alike whatever its values hold: %s", (_, element, edited) => {
    const plan = (inner: string) => PLAN.replace('<Link from="x" to="a7"/>', inner);
    const base = stateHash(plan(element));
    // Renumbered ids and view changes keep the hash, an edit of the value changes it,
    // just as for a plan without such characters.
    expect(stateHash(plan(element).replaceAll("a7", "r1").replaceAll("b9", "r2"))).toBe(base);
    expect(stateHash(plan(element).replace("0,0,100", "1,1,1"))).toBe(base);
    expect(stateHash(plan(edited))).not.toBe(base);
  });

  it("hashes a text that is no layout document as it stands", () => {
    expect(stateHash("not a plan")).toMatch(/^[0-9a-f]{16}$/);
    expect(stateHash("<Plan><unclosed</Plan>")).not.toBe(stateHash("<Plan><unclosed2</Plan>"));
  });

  it("changes on an edit", () => {
    const base = stateHash(PLAN);
    expect(stateHash(PLAN.replace("5,2,0", "5,3,0"))).not.toBe(base);
    expect(stateHash(PLAN.replace('<title v="Yard"/>', '<title v="Depot"/>'))).not.toBe(base);
    expect(stateHash(PLAN.replace('to="a7"', 'to="b9"'))).not.toBe(base);
  });
});

describe("window.__quarn_state", () => {
  const source: StateSource = {
    modified: () => true,
    fileName: () => "yard.qzf",
    elementCount: () => 3,
    types: () => ({ RefExt: 2, Link: 1 }),
    selectionCount: () => 1,
    canUndo: () => true,
    canRedo: () => false,
    mode: () => "select",
    documentText: () => PLAN,
  };

  it("reports the editor's state and the topmost dialog", () => {
    installStateProbe();
    setStateSource(source);
    document.body.innerHTML = `
      <div class="vukla-modal" style="display:none"><div class="vukla-dialog"><div class="vukla-dialog-header">Hidden</div></div></div>
      <div class="vukla-modal" style="display:flex"><div class="vukla-dialog">
        <div class="vukla-dialog-header"> Save changes? </div>
        <div class="vukla-dialog-content"><input id="name" type="text"></div>
        <div class="vukla-dialog-footer"><button class="vukla-close-button" data-result="CLOSE">Cancel</button><button class="vukla-close-button">Go</button></div>
      </div></div>
      <input id="outside" type="text">`;
    const state = window.__quarn_state!();
    expect(state).toMatchObject({
      modal: { title: "Save changes?", buttons: ["CLOSE", "Go"] },
      dialogs: 1,
      modified: true,
      fileName: "yard.qzf",
      elementCount: 3,
      types: { RefExt: 2, Link: 1 },
      selectionCount: 1,
      canUndo: true,
      canRedo: false,
      mode: "select",
      focus: "plan",
      stateHash: stateHash(PLAN),
    });
    (document.getElementById("name") as HTMLInputElement).focus();
    expect(window.__quarn_state!().focus).toBe("dialog-field");
    (document.querySelector(".vukla-close-button") as HTMLButtonElement).focus();
    expect(window.__quarn_state!().focus).toBe("dialog");
    (document.getElementById("outside") as HTMLInputElement).focus();
    expect(window.__quarn_state!().focus).toBe("field");
  });

  it("answers an empty state before the editor exists", () => {
    installStateProbe();
    expect(window.__quarn_state!()).toMatchObject({ modal: null, dialogs: 0, modified: false, elementCount: 0, stateHash: "" });
  });
});
