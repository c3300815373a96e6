// The train tab of the right panel ("train-tab") with its vehicle list
// ("train-repository-list"): the user's own vehicles by name, kept in step
// with the collection; a right-click on an entry opens that vehicle's menu.
// Names are the user's text, set as text.
import type { UserVehicles } from "./vehicles/user_vehicles";

/** Opens the menu of the named vehicle at a client point. */
export type VehicleMenuOpener = (name: string, x: number, y: number) => void;

export class VehicleList {
  readonly element: HTMLElement;
  private readonly list: HTMLElement;
  private readonly stopFollowing: () => void;

  constructor(
    private readonly vehicles: UserVehicles,
    private readonly openMenu: VehicleMenuOpener,
  ) {
    this.element = document.createElement("section");
    this.element.className = "train-tab";
    this.list = document.createElement("ul");
    this.list.className = "train-repository-list";
    this.element.append(this.list);
    this.stopFollowing = vehicles.onChange(() => this.refresh());
    this.refresh();
  }

  /** Lists the user's vehicles; the tab is hidden while there are none. */
  private refresh(): void {
    const entries = this.vehicles.list().map((name) => {
      const entry = document.createElement("li");
      entry.className = "vehicle-list-entry own";
      entry.textContent = name;
      entry.addEventListener("contextmenu", (event) => {
        event.preventDefault();
        this.openMenu(name, event.clientX, event.clientY);
      });
      return entry;
    });
    this.list.replaceChildren(...entries);
    this.element.hidden = entries.length === 0;
  }

  destroy(): void {
    this.stopFollowing();
    this.element.remove();
  }
}
