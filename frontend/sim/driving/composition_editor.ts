// The train composition editor ("train-composition-editor"): an editor mode
// whose panel (the frame's Properties panel) shows the title "Composition: "
// and the train's name, one card per vehicle ("wagon-card": its name, its
// length in millimetres and its kind, "Turn around", "Duplicate wagon",
// "Delete wagon", "Move forward", "Move backward") and below them a choice of
// the available vehicles with "Add wagon". Each change recomposes the train
// (one undo step). The mode follows its train by its element through undo
// and redo and rebuilds the cards only when the vehicle list changed; it
// leaves when the train is gone; undo and redo keep it open. Names are set as text.
import { tr } from "../../platform/i18n/page_translator";
import { element } from "../../platform/ui/element";
import { EditorMode, type ModeContext, type ModeViewKind } from "../../editor/modes/editor_mode";
import type { TrainSession } from "../train_session";
import type { RunningTrain } from "../trains/running_train";
import type { RunningVehicle } from "../trains/running_vehicle";
import type { BodyStyle } from "../vehicles/vehicle_definitions";
import { changedComposition, type CompositionChange, type WagonChange } from "./composition";

export const COMPOSITION_EDITOR = "train-composition-editor";

/** A vehicle the user can add: its definition key and its name. */
export interface AvailableVehicle {
  key: string;
  label: string;
}

const KINDS: Record<BodyStyle, [string, string]> = {
  tank: ["composition/kind-locomotive", "locomotive"],
  coach: ["composition/kind-coach", "coach"],
  wagon: ["composition/kind-wagon", "wagon"],
  plain: ["composition/kind-vehicle", "vehicle"],
};

const CARD_BUTTONS: [WagonChange, string, string][] = [
  ["turn", "composition/turn", "Turn around"],
  ["duplicate", "composition/duplicate", "Duplicate wagon"],
  ["delete", "composition/delete", "Delete wagon"],
  ["forward", "composition/forward", "Move forward"],
  ["backward", "composition/backward", "Move backward"],
];

/** The title of the editor's panel: "Composition: " and the train's name ("Train" without one). */
export function compositionTitle(name: string): string {
  return `${tr("composition/title", "Composition")}: ${name.trim() === "" ? tr("composition/train", "Train") : name}`;
}

/** What the cards show of a train: its vehicles' keys, definitions and turns. */
const signature = (train: RunningTrain) => train.vehicles.map((v) => `${v.wagonKey}:${v.definitionKey}:${v.reversed ? 1 : 0}`).join("|");

export class TrainCompositionEditor extends EditorMode {
  readonly name = COMPOSITION_EDITOR;
  private shown = "";

  constructor(
    private readonly session: TrainSession,
    private readonly elementId: string,
    private readonly available: () => readonly AvailableVehicle[],
  ) {
    super();
  }

  override enter(context: ModeContext, viewKind: ModeViewKind): void {
    super.enter(context, viewKind);
    this.shown = "";
    this.trainsChanged();
  }

  leave(): void {
    this.shown = "";
  }

  /** Undo and redo stay in the editor, which follows the train (and leaves once it is gone). */
  override undo(): boolean {
    this.context?.planModel().undo();
    return true;
  }

  override redo(): boolean {
    this.context?.planModel().redo();
    return true;
  }

  private train(): RunningTrain | undefined {
    return this.session.trains.find((train) => train.elementId === this.elementId);
  }

  /** The trains changed (recomposed, undone, removed): the cards follow; without the train the mode ends. */
  trainsChanged(): void {
    const train = this.train();
    if (train === undefined) {
      this.context?.leaveMode();
      return;
    }
    if (signature(train) === this.shown) return;
    this.shown = signature(train);
    this.fill(train);
  }

  private change(change: CompositionChange): void {
    const train = this.train();
    if (train === undefined) return;
    const wagons = train.vehicles.map((v) => ({ key: v.wagonKey, definitionKey: v.definitionKey, reversed: v.reversed }));
    const next = changedComposition(wagons, change, this.session.wagonKeys());
    if (next !== undefined) this.session.recompose(train, next);
    this.context?.requestRedraw();
  }

  private card(vehicle: RunningVehicle, index: number, count: number): HTMLElement {
    const card = element("div", "wagon-card");
    const [kindKey, kind] = KINDS[vehicle.body.style];
    card.append(element("div", "wagon-card-title", vehicle.name), element("div", "wagon-card-info", `${Math.round(vehicle.length)} mm, ${tr(kindKey, kind)}`));
    const buttons = element("div", "wagon-card-buttons");
    for (const [kind, key, text] of CARD_BUTTONS) {
      const button = element("button", `wagon-${kind}`, tr(key, text));
      button.type = "button";
      button.disabled = (kind === "delete" && count === 1) || (kind === "forward" && index === 0) || (kind === "backward" && index === count - 1);
      button.addEventListener("click", () => this.change({ kind, index }));
      buttons.append(button);
    }
    card.append(buttons);
    return card;
  }

  private fill(train: RunningTrain): void {
    const container = this.propertyContainer;
    if (container === undefined) return;
    const panel = element("div", "train-composition-editor");
    panel.append(element("h3", "composition-title", compositionTitle(train.name)));
    const count = train.vehicles.length;
    panel.append(...train.vehicles.map((vehicle, index) => this.card(vehicle, index, count)));
    const adding = element("div", "wagon-add-row");
    const choice = element("select", "wagon-add-choice");
    for (const vehicle of this.available()) {
      const option = element("option", "", vehicle.label);
      option.value = vehicle.key;
      choice.append(option);
    }
    const add = element("button", "wagon-add", tr("composition/add", "Add wagon"));
    add.type = "button";
    add.disabled = choice.options.length === 0;
    add.addEventListener("click", () => this.change({ kind: "add", definitionKey: choice.value }));
    adding.append(choice, add);
    panel.append(adding);
    container.replaceChildren(panel);
  }
}
