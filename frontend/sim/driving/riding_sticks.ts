// The two thumb sticks over the plan ("riding-sticks": the left one and the
// right one, joysticks of 132 px) for driving what is ridden. They show in
// the riding views ("3d_camera", "3d_follow") while something is ridden and
// the setting "ridingSticks" is "on", or "auto" on a touch device; the page
// then has the class "riding-sticks-shown". Hiding them releases both (their
// values go back to 0). The CSS variable "--riding-sticks-clearance" lifts
// them above the driving bar.
import { Vec2 } from "../../platform/core/vec2";
import { element } from "../../platform/ui/element";
import { Joystick } from "../../editor/controls/joystick";

export const RIDING_STICKS_SETTING = "ridingSticks";

/** Whether the sticks show for the setting's value, in a riding view with something ridden. */
export function sticksShown(setting: string, riding: boolean, touchDevice: boolean): boolean {
  return riding && (setting === "on" || (setting === "auto" && touchDevice));
}

/** A device whose main pointer is a finger. */
export function isTouchDevice(): boolean {
  return typeof matchMedia === "function" && matchMedia("(pointer: coarse)").matches;
}

export class RidingSticks {
  readonly element = element("div", "riding-sticks");
  private readonly left: Joystick;
  private readonly right: Joystick;
  private shown = false;

  constructor(changed: (left: Vec2, right: Vec2) => void) {
    const tell = () => changed(this.left.current, this.right.current);
    this.left = new Joystick({ changed: tell });
    this.right = new Joystick({ changed: tell });
    this.left.element.classList.add("riding-stick-left");
    this.right.element.classList.add("riding-stick-right");
    this.element.append(this.left.element, this.right.element);
    this.element.hidden = true;
  }

  /** A stick's height on screen, px. */
  get height(): number {
    return this.right.element.offsetHeight;
  }

  show(shown: boolean): void {
    if (shown === this.shown) return;
    this.shown = shown;
    this.element.hidden = !shown;
    this.element.ownerDocument.body.classList.toggle("riding-sticks-shown", shown);
    if (!shown) {
      this.left.release();
      this.right.release();
    }
  }

  destroy(): void {
    this.show(false);
    this.element.remove();
  }
}
