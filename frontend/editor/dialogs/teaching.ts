// Teaching bubbles (tutorials): a run of items, each pointing at an element
// that carries the item's id as "data-teach-id" under the run's root. A run
// shows once (its seen key is stored), never while tutorials are off or
// another modal layer is on top, and only with the items whose targets are
// visible; a run without any is not marked as seen.
import { openManualPage } from "../../platform/i18n/help";
import { tr } from "../../platform/i18n/page_translator";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import { focusLayers } from "../../platform/ui/focus_layers";
import { DISABLE_ALL_TRAININGS, SEEN_TEACHINGS } from "./dialog_settings";
import { element } from "../../platform/ui/element";

export interface TeachingItem {
  id: string;
  /** The English text. */
  text: string;
  manualTopic?: string;
}

export interface TeachingRun {
  seenKey: string;
  /** The text keys are prefix + "/teach/" + item id in the namespace "app". */
  prefix: string;
  items: readonly TeachingItem[];
  root: HTMLElement;
  force?: boolean;
}

const GAP = 27;
const MARGIN = 10;

let closeRunning: (() => void) | undefined;

/** Gives the elements under the root that match each selector their tutorial id. */
export function markTeachingTargets(root: HTMLElement, targets: Readonly<Record<string, string>>): void {
  for (const [selector, id] of Object.entries(targets)) {
    for (const element of root.querySelectorAll<HTMLElement>(selector)) element.dataset.teachId = id;
  }
}

/** "Reset tutorials": every run shows again, and tutorials are on. */
export function resetTutorials(settings: SettingsRegistry): void {
  settings.setStringList(SEEN_TEACHINGS, undefined);
  settings.setBoolean(DISABLE_ALL_TRAININGS, false);
}

function targetOf(root: HTMLElement, id: string): HTMLElement | undefined {
  const target = root.querySelector<HTMLElement>(`[data-teach-id="${CSS.escape(id)}"]`) ?? undefined;
  if (target === undefined) return undefined;
  const box = target.getBoundingClientRect();
  return box.width > 0 && box.height > 0 ? target : undefined;
}

/** Shows the run when its rules allow; answers whether it was shown. */
export function runTeaching(run: TeachingRun, settings: SettingsRegistry, saveSettings: () => void): boolean {
  if (settings.getBoolean(DISABLE_ALL_TRAININGS)) return false;
  const seen = settings.getStringList(SEEN_TEACHINGS);
  if (seen.includes(run.seenKey) && !run.force) return false;
  const top = focusLayers().top.root;
  if (top !== null && top !== run.root && !run.root.contains(top) && !top.contains(run.root)) return false;
  const items = run.items.filter((item) => targetOf(run.root, item.id) !== undefined);
  if (items.length === 0) return false;
  if (!seen.includes(run.seenKey)) settings.setStringList(SEEN_TEACHINGS, [...seen, run.seenKey]);
  saveSettings();
  closeRunning?.();
  showBubbles(run, items, settings, saveSettings);
  return true;
}

function showBubbles(run: TeachingRun, items: readonly TeachingItem[], settings: SettingsRegistry, saveSettings: () => void): void {
  // Inside a dialog the bubble joins its backdrop, so that it stays usable above the dialog.
  const host = run.root.closest<HTMLElement>(".vukla-modal") ?? document.body;
  const highlight = element("div", "teaching-highlight");
  const bubble = element("div", "teaching-bubble");
  bubble.setAttribute("role", "dialog");
  host.append(highlight, bubble);
  let index = 0;

  const close = () => {
    bubble.remove();
    highlight.remove();
    document.removeEventListener("keydown", onKey, true);
    window.removeEventListener("resize", place);
    if (closeRunning === close) closeRunning = undefined;
  };
  const onKey = (event: KeyboardEvent) => {
    const typing = event.target instanceof HTMLElement && event.target.closest("input, textarea, select, [contenteditable]") !== null;
    if (typing) return;
    if (event.key === "Escape") close();
    else if (event.key === "ArrowRight") go(index + 1);
    else if (event.key === "ArrowLeft") go(index - 1);
    else return;
    event.preventDefault();
    event.stopPropagation();
  };
  const go = (next: number) => {
    if (next >= items.length) return close();
    index = Math.max(0, next);
    render();
  };
  function place(): void {
    const target = targetOf(run.root, items[index]!.id);
    const width = window.innerWidth;
    const height = window.innerHeight;
    const bubbleBox = bubble.getBoundingClientRect();
    if (target === undefined) {
      highlight.hidden = true;
      Object.assign(bubble.style, { left: `${(width - bubbleBox.width) / 2}px`, top: `${(height - bubbleBox.height) / 2}px` });
      return;
    }
    const box = target.getBoundingClientRect();
    highlight.hidden = false;
    const left = Math.max(0, box.left - 3);
    const top = Math.max(0, box.top - 3);
    Object.assign(highlight.style, { left: `${left}px`, top: `${top}px`, width: `${Math.min(width, box.right + 3) - left}px`, height: `${Math.min(height, box.bottom + 3) - top}px` });
    const centreX = box.left + box.width / 2 - bubbleBox.width / 2;
    const centreY = box.top + box.height / 2 - bubbleBox.height / 2;
    const sides = [
      { fits: box.bottom + GAP + bubbleBox.height <= height - MARGIN, x: centreX, y: box.bottom + GAP },
      { fits: box.top - GAP - bubbleBox.height >= MARGIN, x: centreX, y: box.top - GAP - bubbleBox.height },
      { fits: box.right + GAP + bubbleBox.width <= width - MARGIN, x: box.right + GAP, y: centreY },
      { fits: box.left - GAP - bubbleBox.width >= MARGIN, x: box.left - GAP - bubbleBox.width, y: centreY },
    ];
    const side = sides.find((s) => s.fits) ?? sides[0]!;
    const clamp = (value: number, size: number, limit: number) => Math.max(MARGIN, Math.min(limit - MARGIN - size, value));
    Object.assign(bubble.style, { left: `${clamp(side.x, bubbleBox.width, width)}px`, top: `${clamp(side.y, bubbleBox.height, height)}px` });
  }
  function render(): void {
    const item = items[index]!;
    const closeButton = textButton("teaching-close", "×", () => close());
    closeButton.title = tr("teaching/close", "Close tutorial");
    const text = element("p", "teaching-text", tr(`${run.prefix}/teach/${item.id}`, item.text));
    const parts: HTMLElement[] = [closeButton, text];
    if (item.manualTopic !== undefined) {
      const topic = item.manualTopic;
      parts.push(textButton("teaching-manual link-button", tr("teaching/manual", "More in the manual"), () => void openManualPage(topic)));
    }
    const nav = element("div", "teaching-nav");
    const previous = textButton("teaching-previous secondary", tr("teaching/previous", "Previous"), () => go(index - 1));
    previous.disabled = index === 0;
    const counter = element("span", "teaching-counter", `${index + 1} / ${items.length}`);
    const last = index === items.length - 1;
    const next = textButton("teaching-next primary", last ? tr("teaching/done", "Done") : tr("teaching/next", "Next"), () => go(index + 1));
    nav.append(previous, counter, next);
    parts.push(nav);
    if (index === 0) {
      const skip = element("label", "teaching-skip");
      const box = document.createElement("input");
      box.type = "checkbox";
      box.checked = settings.getBoolean(DISABLE_ALL_TRAININGS);
      box.addEventListener("change", () => {
        settings.setBoolean(DISABLE_ALL_TRAININGS, box.checked);
        saveSettings();
      });
      skip.append(box, ` ${tr("teaching/skip-all", "Skip all tutorials")}`);
      parts.push(skip);
    }
    bubble.replaceChildren(...parts);
    bubble.dataset.item = item.id;
    place();
    next.focus({ preventScroll: true });
  }
  document.addEventListener("keydown", onKey, true);
  window.addEventListener("resize", place);
  closeRunning = close;
  render();
}

function textButton(className: string, text: string, action: () => void): HTMLButtonElement {
  const button = document.createElement("button");
  button.type = "button";
  button.className = className;
  button.textContent = text;
  button.addEventListener("click", action);
  return button;
}

/** The tutorial of the track library selection, on its dialog. */
export const SELECT_MODULES_TEACHING: Omit<TeachingRun, "root"> = {
  seenKey: "select-modules-dialog-intro",
  prefix: "select-modules-dialog",
  items: [
    { id: "intro", text: "This dialog helps you select which track modules to use in your plan." },
    {
      id: "selection-checkbox",
      text: 'Tick every module whose track you want to build with. Only the track of the ticked modules is offered in the plan. You can reopen this dialog at any time by pressing "m", or from the View menu.',
    },
    { id: "favourite-button", text: "Mark the modules you use often with the star. Favourites stay at the top of the list, and the archive box never hides them." },
    { id: "archive-box", text: "The archive box shows modules that are no longer in production. Open it when you build with older track." },
    { id: "filter", text: "Type here to narrow the list down to the modules whose name matches." },
  ],
};

/** The tutorial of the quick-pick bar once it holds the activated track. */
export const QUICK_PICK_TEACHING: Omit<TeachingRun, "root"> = {
  seenKey: "quick-pick-intro",
  prefix: "quickpick-bar",
  items: [
    {
      id: "quick-pick-box",
      text: "This bar holds the track of the modules you just activated. Drag a piece down into the plan to place it, or click it to make it the piece the next track is added with.",
    },
    { id: "quick-pick-archive", text: "The archive box adds the pieces that are no longer in production to the bar." },
    { id: "rail-type-filter", text: "These buttons jump the bar to a kind of track - straight, curve, switch and so on." },
  ],
};
