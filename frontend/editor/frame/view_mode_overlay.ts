// The view-mode buttons over the plan: the riding buttons (look through the
// ridden object, follow it in a chosen style), offered only while there is
// something to ride, then the 2-D view, the 3-D view and the trackball view;
// the current one marked.
import { tr } from "../../platform/i18n/page_translator";
import { PanelTexts } from "../../platform/i18n/panel_texts";
import { FOLLOW_STYLES, type FollowStyle, type ViewKind } from "../views/view_kinds";

interface ViewButton {
  label: string;
  className: string;
  kind: ViewKind;
  hint: string;
}

const RIDING_BUTTONS: readonly ViewButton[] = [
  {
    label: "cockpit",
    className: "cockpit-button",
    kind: "3d_camera",
    hint: "Look through a vehicle, an avatar or a camera; press again for the next viewpoint, shift-drag looks around",
  },
  { label: "follow", className: "follow-button", kind: "3d_follow", hint: "Follow the active vehicle, avatar or camera from outside" },
];

const VIEW_BUTTONS: readonly ViewButton[] = [
  { label: "2d", className: "2d-button", kind: "2d", hint: "Plan view from above" },
  { label: "3d", className: "3d-button", kind: "3d_quarn", hint: "3D view" },
  { label: "3d-trackball", className: "3d-trackball-button", kind: "3d_trackball", hint: "3D view turning about the plan" },
];

const STYLE_TEXTS: Record<FollowStyle, string> = { chase: "Follow from behind", orbit: "Follow and orbit with shift-drag", trackside: "Watch from the trackside" };

export class ViewModeOverlay {
  readonly element: HTMLElement;
  /** The riding buttons and the follow style choice. */
  readonly ridingGroup: HTMLElement;
  readonly followStyle: HTMLSelectElement;
  private readonly buttons = new Map<ViewKind, HTMLButtonElement>();
  private readonly texts = new PanelTexts();

  /** `chooseStyle` hears the follow style chosen; the follow view is chosen after it. */
  constructor(
    private readonly choose: (kind: ViewKind) => void,
    chooseStyle: (style: FollowStyle) => void = () => undefined,
  ) {
    this.element = document.createElement("div");
    this.element.className = "view-mode-overlay";
    Object.assign(this.element.style, { position: "absolute", top: "28px", left: "50%", transform: "translateX(-50%)", zIndex: "6" });
    const row = document.createElement("div");
    row.className = "view-mode-button-row";
    this.ridingGroup = document.createElement("span");
    this.ridingGroup.className = "riding-buttons";
    this.ridingGroup.hidden = true;
    for (const view of RIDING_BUTTONS) this.ridingGroup.append(this.button(view));
    this.followStyle = document.createElement("select");
    this.followStyle.className = "follow-style";
    for (const style of FOLLOW_STYLES) {
      const option = document.createElement("option");
      option.value = style;
      this.texts.set(() => (option.textContent = tr(`view-mode/follow-${style}`, STYLE_TEXTS[style])));
      this.followStyle.append(option);
    }
    this.followStyle.addEventListener("change", () => {
      chooseStyle(this.followStyle.value as FollowStyle);
      choose("3d_follow");
    });
    this.ridingGroup.append(this.followStyle);
    row.append(this.ridingGroup);
    for (const view of VIEW_BUTTONS) row.append(this.button(view));
    this.element.append(row);
  }

  private button(view: ViewButton): HTMLButtonElement {
    const button = document.createElement("button");
    button.type = "button";
    button.className = `view-mode-button ${view.className}`;
    this.texts.set(() => {
      button.textContent = tr(`view-mode/${view.label}`, view.label.toUpperCase());
      button.title = tr(`view-mode/${view.label}-hint`, view.hint);
    });
    button.addEventListener("click", () => this.choose(view.kind));
    this.buttons.set(view.kind, button);
    return button;
  }

  /** Shows the riding buttons while there is something to ride. */
  /** Sets the buttons' texts again in the page language. */
  relabel(): void {
    this.texts.relabel();
  }

  offerRiding(offered: boolean): void {
    this.ridingGroup.hidden = !offered;
  }

  /** Marks the button of the shown view. */
  show(kind: ViewKind): void {
    for (const [buttonKind, button] of this.buttons) button.classList.toggle("selected", buttonKind === kind);
  }
}
