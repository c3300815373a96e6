// The simulation clock in the window: each drawn frame advances a running
// clock and asks for the next frame while the clock runs or the scene shows
// an animated material (water, fire, smoke), so that they move; the view-mode overlay gets a play/pause toggle and the
// clock display ("sim-clock-display"), refreshed every 500 ms while it is on
// the page, which calls its owner back when clicked.
import { tr } from "../../platform/i18n/page_translator";
import { clockDisplayText, type SimulationClock } from "../views/simulation_clock";
import type { ApplicationFrame } from "./application_frame";

export const CLOCK_REFRESH_MS = 500;

/** The toggle and the display of a clock; `changed` hears every start and stop. */
export class ClockControls {
  readonly toggle: HTMLButtonElement;
  readonly display: HTMLElement;
  private timer: ReturnType<typeof setInterval> | undefined;

  constructor(
    private readonly clock: SimulationClock,
    private readonly changed: () => void,
    private readonly now: () => number = Date.now,
    /** Called when the display is clicked. */
    clicked?: () => void,
  ) {
    this.toggle = document.createElement("button");
    this.toggle.type = "button";
    this.toggle.className = "view-mode-button sim-clock-toggle";
    this.toggle.addEventListener("click", () => {
      if (this.clock.running) this.clock.stop();
      else this.clock.start();
      this.refresh();
      this.changed();
    });
    this.display = document.createElement("div");
    this.display.className = "sim-clock-display";
    Object.assign(this.display.style, { whiteSpace: "pre", textAlign: "center" });
    if (clicked !== undefined) {
      this.display.style.cursor = "pointer";
      this.display.title = tr("view-mode/clock-settings", "Clock settings");
      this.display.addEventListener("click", () => clicked());
    }
    this.refresh();
  }

  /** Shows the clock's state now, and keeps refreshing while the display is on the page. */
  refresh(): void {
    const running = this.clock.running;
    this.toggle.textContent = running ? "❚❚" : "▶";
    this.toggle.title = running ? tr("view-mode/clock-pause", "Pause the simulation clock") : tr("view-mode/clock-run", "Run the simulation clock");
    this.toggle.classList.toggle("selected", running);
    this.display.textContent = clockDisplayText(this.clock.record(), this.clock.time(), this.now());
    this.display.hidden = this.display.textContent === "";
    if (running && this.timer === undefined) {
      this.timer = setInterval(() => {
        if (!this.display.isConnected || !this.clock.running) {
          clearInterval(this.timer);
          this.timer = undefined;
        }
        this.refresh();
      }, CLOCK_REFRESH_MS);
    }
  }
}

/**
 * Runs the frame's clock and the animated materials with the editor's frames,
 * and puts the clock's controls over the plan; clicking the display calls
 * `displayClicked` (the window opens the clock's settings).
 */
export function installClock(frame: ApplicationFrame, displayClicked?: () => void): ClockControls {
  const editor = frame.editor;
  const clock = frame.environment.clock;
  const controls = new ClockControls(clock, () => editor.requestRedraw(), Date.now, displayClicked);
  const before = editor.callbacks.clockTick;
  editor.callbacks.clockTick = (elapsed) => {
    clock.advance(elapsed);
    before?.(elapsed);
  };
  frame.viewer.afterDraw.push(() => {
    if (clock.running || frame.viewer.scene.showsAnimatedMaterial()) editor.requestRedraw();
  });
  frame.overlay.element.querySelector(".view-mode-button-row")?.append(controls.toggle);
  frame.overlay.element.append(controls.display);
  return controls;
}
