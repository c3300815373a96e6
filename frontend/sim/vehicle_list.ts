// The train tab of the right panel ("train-tab") with its vehicle list
// ("train-repository-list"): the user's own vehicles by name, kept in step
// with the collection. Names are the user's text, set as text.
import type { UserVehicles } from "./vehicles/user_vehicles";

export class VehicleList {
  readonly element: HTMLElement;
  private readonly list: HTMLElement;
  private readonly stopFollowing: () => void;

  constructor(private readonly vehicles: UserVehicles) {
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
