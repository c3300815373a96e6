// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from "vitest";
import type { HostInterface } from "../host_interface";
import { installFakeHost } from "../testing/fake_host";
import { EditRouting, editRouting, registerEditComponent, type EditCommand, type EditTarget } from "./edit_routing";
import { FocusLayers } from "./focus_layers";

function component(name: string, can: readonly EditCommand[] = ["copy", "cut", "paste", "delete", "selectAll", "undo", "redo"]): EditTarget & { name: string; performed: EditCommand[]; pasted: unknown[] } {
  const performed: EditCommand[] = [];
  const pasted: unknown[] = [];
  return {
    name,
    performed,
    pasted,
    canPerform: (command) => can.includes(command),
    perform: (command) => {
      performed.push(command);
      return true;
    },
    copyPayload: () => ({ text: `${name} text`, html: `<b>${name}</b>`, formats: { "text/json": "{}" } }),
    pasteClipboard: (clipboard) => {
      pasted.push(clipboard);
      return true;
    },
  };
}

/**
 * A plan component in the page with a routing of its own, or with the page's
 * routing: clipboard events reach every routing listening to the document,
 * and the page's one listens from its first use on (test files of a worker
 * share the document), so tests of the events use that one alone.
 */
function page({ pageRouting = false } = {}) {
  const layers = new FocusLayers(document);
  const routing = pageRouting ? editRouting() : new EditRouting(layers, document);
  const detach = pageRouting ? () => undefined : routing.attach();
  detachers.push(detach);
  const plan = document.createElement("div");
  const button = document.createElement("button");
  const field = document.createElement("input");
  plan.append(button, field);
  document.body.append(plan);
  const planTarget = component("plan");
  registerEditComponent(plan, planTarget);
  return { layers, routing, detach, plan, button, field, planTarget };
}

const detachers: (() => void)[] = [];

// A host whose commands carry the clipboard: the page's routing then runs in the desktop shell.
let removeHost: (() => void) | undefined;
function inTheShell(): void {
  removeHost = installFakeHost({ core: { invoke: async () => undefined } } as unknown as HostInterface);
}

afterEach(() => {
  removeHost?.();
  removeHost = undefined;
  for (const detach of detachers.splice(0)) detach();
  document.body.replaceChildren();
});

describe("edit routing", () => {
  it("the nearest registered component of the focused element answers; a plain field answers for itself and leaves paste to the browser", () => {
    const { routing, button, field, planTarget, detach } = page();
    button.focus();
    expect(routing.target("copy")).toBe(planTarget);
    field.focus();
    field.value = "abc";
    field.setSelectionRange(0, 2);
    expect(routing.target("copy")).not.toBe(planTarget);
    expect(routing.canPerform("copy")).toBe(true);
    expect(routing.target("paste")).toBeUndefined();
    detach();
  });

  it("a component that cannot handle a command leaves it to the one around it", () => {
    const { routing, plan, planTarget, detach } = page();
    const list = document.createElement("div");
    list.tabIndex = 0;
    plan.append(list);
    registerEditComponent(list, component("list", ["selectAll"]));
    list.focus();
    expect((routing.target("selectAll") as { name?: string }).name).toBe("list");
    expect(routing.target("copy")).toBe(planTarget);
    detach();
  });

  it.each([
    ["a modal layer ends the search", false, undefined],
    ["a non-modal layer lets the commands through", true, "plan"],
  ])("%s", (_, nonModal, answer) => {
    const { layers, routing, button, detach } = page();
    button.focus();
    const dialog = document.createElement("div");
    if (nonModal) dialog.dataset.nonmodal = "";
    const inner = document.createElement("button");
    dialog.append(inner);
    document.body.append(dialog);
    layers.push(dialog);
    inner.focus();
    expect((routing.target("copy") as { name?: string } | undefined)?.name).toBe(answer);
    detach();
  });

  it("copy and cut events write the component's clipboard content; cut then deletes; paste hands the content over", () => {
    const { button, planTarget, detach } = page({ pageRouting: true });
    button.focus();
    const data = new Map<string, string>();
    const clipboardData = { setData: (type: string, value: string) => data.set(type, value), getData: (type: string) => data.get(type) ?? "" };
    const fire = (type: string) => {
      const event = Object.assign(new Event(type, { bubbles: true, cancelable: true }), { clipboardData });
      document.dispatchEvent(event);
      return event;
    };
    expect(fire("copy").defaultPrevented).toBe(true);
    expect(Object.fromEntries(data)).toEqual({ "text/plain": "plan text", "text/html": "<b>plan</b>", "text/json": "{}" });
    fire("cut");
    expect(planTarget.performed).toEqual(["delete"]);
    expect(fire("paste").defaultPrevented).toBe(true);
    expect(planTarget.pasted).toEqual([{ text: "plan text", html: "<b>plan</b>", formats: { "text/json": "{}" } }]);
    detach();
  });

  it.each([
    ["copy", "plan", "copy"],
    ["cut", "plan", "cut"],
    ["paste", "plan", "paste"],
    ["copy", "field", undefined],
    ["cut", "field", undefined],
    ["paste", "field", undefined],
  ] as const)("in the shell a %s event with the focus in the %s runs the component's own command: %s", (type, focus, command) => {
    inTheShell();
    const { button, field, planTarget } = page({ pageRouting: true });
    const commands = { ...planTarget, clipboardCommands: true };
    registerEditComponent(button.parentElement!, commands);
    field.value = "abc";
    if (focus === "field") {
      field.focus();
      field.setSelectionRange(0, 2);
    } else button.focus();
    const data = new Map<string, string>();
    const clipboardData = { setData: (kind: string, value: string) => data.set(kind, value), getData: () => "", files: [] };
    const event = Object.assign(new Event(type, { bubbles: true, cancelable: true }), { clipboardData });
    document.dispatchEvent(event);
    // In the plan the event's clipboard stays empty and the command runs; a text field keeps the browser's own copy and paste.
    expect({ performed: planTarget.performed, prevented: event.defaultPrevented, written: data.size, pasted: planTarget.pasted.length }).toEqual(
      command === undefined ? { performed: [], prevented: false, written: 0, pasted: 0 } : { performed: [command], prevented: true, written: 0, pasted: 0 },
    );
  });

  it("with nothing to answer and no selection in the page, the copy default is prevented", () => {
    const layers = new FocusLayers(document);
    const routing = new EditRouting(layers, document);
    const detach = routing.attach(vi.fn());
    detachers.push(detach);
    const event = new Event("copy", { bubbles: true, cancelable: true });
    document.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
    detach();
  });
});
