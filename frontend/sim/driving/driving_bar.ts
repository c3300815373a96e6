// The driving bar along the bottom of the plan ("driving-bar") while a
// train's cab is ridden: the speed dial (face 400), the rounded speed with
// " km/h" and an "R" mark while it runs backwards, "Stop train",
// "Headlight", "Toggle the switch ahead (Space)" while the train has a switch
// ahead, "Back to the start position" while it is derailed, the drive-mode
// pair (automatic or free) and "Hide the driving bar". The speed is shown
// as the prototype would run or as the model runs after the train panel's
// choice. The bar sits at the plan's horizontal centre
// ("--cockpit-bar-centre") and is "narrow" on plans up to 900 px wide,
// "tight" up to 560 px. Its texts are set again on a relabel (a language
// change).
import { tr } from "../../platform/i18n/page_translator";
import { PanelTexts } from "../../platform/i18n/panel_texts";
import { element } from "../../platform/ui/element";
import type { DriveMode, RunningTrain } from "../trains/running_train";
import { SpeedDial, faceFor } from "./speed_dial";
import { shownKmh, TOP_PROTOTYPE_KMH, type SpeedDisplay } from "./speed_controls";

/** The speed text and whether the "R" mark shows (below -0.01 km/h). */
export function barSpeed(kmh: number): { text: string; reverse: boolean } {
  const value = Number.isFinite(kmh) ? kmh : 0;
  return { text: `${Math.round(Math.abs(value))} km/h`, reverse: value < -0.01 };
}

export interface DrivingBarActions {
  stop(train: RunningTrain): void;
  toggleHeadlight(train: RunningTrain): void;
  switchAhead(): void;
  backToStart(): void;
  setDriveMode(train: RunningTrain, mode: DriveMode): void;
  hide(): void;
}

const NARROW = 900;
const TIGHT = 560;

export class DrivingBar {
  readonly element = element("div", "driving-bar");
  private readonly dial = new SpeedDial(faceFor(TOP_PROTOTYPE_KMH));
  private readonly speed = element("span", "driving-bar-speed");
  private readonly reverse = element("span", "driving-bar-reverse", "R");
  private readonly switchButton: HTMLButtonElement;
  private readonly backButton: HTMLButtonElement;
  private readonly modes: Record<DriveMode, HTMLButtonElement>;
  private train: RunningTrain | undefined;
  private readonly texts = new PanelTexts();

  constructor(actions: DrivingBarActions) {
    const button = (className: string, key: string, text: string, action: (train: RunningTrain) => void, hint?: [string, string]) => {
      const created = element("button", className);
      this.texts.set(() => {
        created.textContent = tr(key, text);
        if (hint !== undefined) created.title = tr(hint[0], hint[1]);
      });
      created.type = "button";
      created.addEventListener("click", () => {
        if (this.train !== undefined) action(this.train);
      });
      return created;
    };
    this.switchButton = button("driving-bar-switch", "driving-bar/switch", "Toggle the switch ahead (Space)", () => actions.switchAhead());
    this.backButton = button("driving-bar-back", "driving-bar/back", "Back to the start position", () => actions.backToStart());
    this.modes = {
      automatic: button("driving-bar-mode automatic", "driving-bar/automatic", "Automatic", (train) => actions.setDriveMode(train, "automatic"), ["driving-bar/automatic-hint", "Automatic: the train brakes for signals and speed limits"]),
      free: button("driving-bar-mode free", "driving-bar/free", "Manual", (train) => actions.setDriveMode(train, "free"), ["driving-bar/free-hint", "Manual: signals are only reported, not obeyed"]),
    };
    const modePair = element("span", "drive-mode-pair");
    this.texts.set(() => (modePair.title = tr("driving-bar/signals", "Signals")));
    modePair.append(this.modes.automatic, this.modes.free);
    const reading = element("span", "driving-bar-reading");
    reading.append(this.speed, this.reverse);
    this.element.append(
      this.dial.element,
      reading,
      button("driving-bar-stop", "train-panel/stop", "Stop train", (train) => actions.stop(train)),
      button("driving-bar-headlight", "driving-bar/headlight", "Headlight", (train) => actions.toggleHeadlight(train)),
      this.switchButton,
      this.backButton,
      modePair,
      button("driving-bar-hide", "driving-bar/hide", "Hide the driving bar", () => actions.hide()),
    );
    this.element.hidden = true;
  }

  /** Shows the bar for the train (hides it for none) and brings it up to date; `plan` is the plan view's client rectangle. */
  update(train: RunningTrain | undefined, display: SpeedDisplay, plan: DOMRect | undefined): void {
    this.train = train;
    this.element.hidden = train === undefined;
    if (train === undefined) return;
    const kmh = shownKmh(train.speed, train.gauge, display);
    this.dial.set(kmh);
    const { text, reverse } = barSpeed(kmh);
    if (this.speed.textContent !== text) this.speed.textContent = text;
    this.reverse.hidden = !reverse;
    this.switchButton.hidden = train.nextSwitch === undefined;
    this.backButton.hidden = !train.isDerailed();
    for (const [mode, button] of Object.entries(this.modes)) button.classList.toggle("selected", train.driveMode === mode);
    if (plan !== undefined) {
      this.element.style.setProperty("--cockpit-bar-centre", `${plan.left + plan.width / 2}px`);
      this.element.classList.toggle("narrow", plan.width <= NARROW);
      this.element.classList.toggle("tight", plan.width <= TIGHT);
    }
  }

  /** Sets the bar's texts again in the page language. */
  relabel(): void {
    this.texts.relabel();
  }

  destroy(): void {
    this.element.remove();
  }
}
