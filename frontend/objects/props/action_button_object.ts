// The switch button element: a parametric object that tells the "switches"
// condition source its own state, so a momentary push button counts as on
// only while it is pressed.
import type { PlanElement } from "../../document/elements/plan_element";
import type { SwitchButtonElement, SwitchButtonState } from "../../document/links/condition_sources";
import { ParametricObject } from "../framework/parametric_object";
import { ACTION_BUTTON, buttonState } from "./action_button";

export class ActionButtonObject extends ParametricObject implements SwitchButtonElement {
  constructor() {
    super(ACTION_BUTTON);
  }

  protected override newInstance(): PlanElement {
    return new ActionButtonObject();
  }

  switchButtonState(): SwitchButtonState {
    return buttonState(this.view());
  }
}
