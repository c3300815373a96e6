// The edit container: the group-like element whose inside is being edited,
// nested to any depth, with the banner that says so and leaves one level when
// clicked; moving parts in the chain are marked as being edited.
import { tr } from "../../platform/i18n/page_translator";
import { Mat4 } from "../../platform/core/mat4";
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";

/** "Editing inside another element", " (n)" from a depth of 2, then " — Esc or click here to leave". */
export function bannerText(depth: number): string {
  const base = tr("edit-container/banner", "Editing inside another element");
  const nesting = depth > 1 ? ` (${depth})` : "";
  return `${base}${nesting} — ${tr("edit-container/leave", "Esc or click here to leave")}`;
}

export class EditContainers {
  private readonly ids: string[] = [];
  /** Moving parts being edited (their frames stay put while their inside is edited). */
  readonly editedMovingParts = new Set<string>();
  private banner: HTMLElement | undefined;
  /** Clicking the banner leaves one level. */
  onBannerClick: () => void = () => undefined;

  constructor(
    private readonly find: (id: string) => PlanElement | undefined,
    private readonly hasMovingPartFrame: (element: PlanElement) => boolean,
    private readonly bannerHost: () => HTMLElement | undefined,
  ) {}

  /** The innermost container that still exists. */
  current(): PlanElement | undefined {
    if (this.ids.length === 0) return undefined;
    this.prune();
    const id = this.ids[this.ids.length - 1];
    return id === undefined ? undefined : this.find(id);
  }

  /** The containers from the outermost in. */
  chain(): PlanElement[] {
    this.prune();
    return this.ids.flatMap((id) => this.find(id) ?? []);
  }

  get depth(): number {
    this.prune();
    return this.ids.length;
  }

  private prune(): void {
    while (this.ids.length > 0 && this.find(this.ids[this.ids.length - 1]!) === undefined) this.ids.pop();
  }

  enter(container: PlanElement): void {
    this.ids.push(container.id);
    if (this.hasMovingPartFrame(container)) this.editedMovingParts.add(container.id);
    this.showBanner();
  }

  /** Leaves one level; answers the container left. */
  exit(): PlanElement | undefined {
    const left = this.current();
    if (left === undefined) return undefined;
    this.ids.pop();
    this.editedMovingParts.delete(left.id);
    this.showBanner();
    return left;
  }

  /** The innermost container's world frame; identity at top level. */
  transform(): Mat4 {
    const container = this.current();
    return container instanceof PositionedElement ? container.worldTransform(true) : Mat4.identity();
  }

  private showBanner(): void {
    const depth = this.ids.length;
    if (depth === 0) {
      this.banner?.remove();
      this.banner = undefined;
      return;
    }
    const host = this.bannerHost();
    if (host === undefined) return;
    if (this.banner === undefined) {
      this.banner = document.createElement("div");
      this.banner.className = "edit-container-banner";
      this.banner.addEventListener("click", () => this.onBannerClick());
      host.append(this.banner);
    }
    this.banner.textContent = bannerText(depth);
  }

  get bannerElement(): HTMLElement | undefined {
    return this.banner;
  }

  clear(): void {
    this.ids.length = 0;
    this.editedMovingParts.clear();
    this.showBanner();
  }
}
