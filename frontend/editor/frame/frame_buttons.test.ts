// @vitest-environment happy-dom
// The drawing toolbar's multi-option buttons and the mode help: the button
// runs its current option, choosing another makes it current, developer-only
// options need developer features, the annotation options add a marker of
// their kind, and the Properties panel offers the active mode's help topic.
import { describe, expect, it } from "vitest";
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import { TrackAnnotation } from "../../track/drawing/track_annotation";
import { EditorDriver } from "../testing/editor_driver";
import { addAnnotation, annotationOptions } from "./insert_buttons";
import { LeftPanel } from "./left_panel";
import { MultiOptionButton, type ButtonOption } from "./multi_option_button";

const click = (element: Element | null) => {
  element?.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
  element?.dispatchEvent(new MouseEvent("mouseup", { bubbles: true }));
  element?.dispatchEvent(new MouseEvent("click", { bubbles: true }));
};

function button(developer = false) {
  const ran: string[] = [];
  let shown: MenuTreeEntry[] = [];
  const option = (id: string, extra: Partial<ButtonOption> = {}): ButtonOption => ({ id, key: `k/${id}`, text: `Add ${id}`, icon: "M0 0h10", run: () => ran.push(id), ...extra });
  const multi = new MultiOptionButton({
    id: "more-things",
    hint: "More things",
    options: [option("first"), option("second"), option("secret", { developer: true })],
    developer: () => developer,
    showOptions: (entries) => (shown = entries),
  });
  document.body.append(multi.element);
  return { multi, ran, shown: () => shown };
}

describe("the multi-option button", () => {
  it("runs its current option on a click; a chosen option becomes current and runs", () => {
    const { multi, ran, shown } = button();
    click(multi.element.querySelector(".icon-button"));
    click(multi.element.querySelector(".function-selector"));
    expect(shown().map((entry) => entry.id)).toEqual(["first", "second"]);
    shown()[1]!.action?.("second");
    click(multi.element.querySelector(".icon-button"));
    expect(ran).toEqual(["first", "second", "second"]);
    expect(multi.element.querySelector(".option-second")).not.toBeNull();
  });

  it("offers developer-only options only with developer features", () => {
    expect(button(true).multi.offered().map((option) => option.id)).toEqual(["first", "second", "secret"]);
  });
});

describe("the annotation options", () => {
  it("name every kind with an icon and hide the developer-only board", () => {
    const d = new EditorDriver();
    const options = annotationOptions(d.editor);
    expect(options.find((option) => option.id === "tunnel")).toMatchObject({ key: "add-annotation/tunnel", text: "Add Tunnel annotation" });
    expect(options.find((option) => option.id === "board")?.developer).toBe(true);
  });

  it("adds a marker of the kind that hangs at the pointer", () => {
    const d = new EditorDriver();
    const marker = addAnnotation(d.editor, "speedLimit");
    expect(marker).toBeInstanceOf(TrackAnnotation);
    expect([marker?.annotationKind, marker?.speedKmh()]).toEqual(["speedLimit", 40]);
    expect(d.editor.state).toBe("dragging_elements");
  });
});

describe("the mode help", () => {
  it("offers the topic of the active mode and none without a mode", () => {
    const opened: string[] = [];
    const panel = new LeftPanel({
      tools: [],
      startMode: () => true,
      hasMode: () => true,
      developer: () => false,
      align: () => undefined,
      railTypesChanged: () => undefined,
      openHelp: (topic) => opened.push(topic),
    });
    document.body.append(panel.element);
    panel.setModeActive(true, "inserting_rails");
    click(panel.element.querySelector(".mode-help"));
    expect([panel.modeHelpTopic, opened]).toEqual(["inserting_rails-help", ["inserting_rails-help"]]);
    panel.setModeActive(false);
    expect(panel.modeHelpTopic).toBeUndefined();
    expect((panel.element.querySelector(".mode-help") as HTMLElement).style.display).toBe("none");
  });
});
