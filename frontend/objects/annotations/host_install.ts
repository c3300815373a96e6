// Installing a selected element into several hosts from its context menu:
// "Install into N hosts" moves it into the first host and gives every
// further host a reference to it; "Install as pin into N hosts" (developer
// features) does the same with the element's polarity "add" and the host
// under it first; "Uninstall" removes one host reference; "Uninstall from
// all hosts" removes every reference to the element and moves it out of its
// host. Each is one undo step.
import { Vec3 } from "../../platform/core/vec3";
import type { Box3 } from "../../platform/core/box";
import { tr } from "../../platform/i18n/page_translator";
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import { ParametricElement } from "../../document/elements/parametric_element";
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import { RefElement } from "../../document/elements/ref_element";
import type { PlanModel } from "../../document/plan/plan_model";
import { ParametricObject } from "../framework/parametric_object";
import { installIntoHosts } from "./region_products";

export const INSTALL_INTO_HOSTS = "install-into-hosts";
export const INSTALL_AS_PIN = "install-as-pin";
export const UNINSTALL = "uninstall";
export const UNINSTALL_FROM_ALL = "uninstall-from-all-hosts";

function canHost(element: PlanElement): element is ParametricObject {
  return element instanceof ParametricObject && element.isHost();
}

function installable(element: PlanElement): element is PositionedElement {
  return element instanceof ParametricObject && element.isSolid();
}

/** The element to install and its hosts: the clicked element (or the only one that cannot host) and at least two hosts besides it. */
export function installChoice(clicked: PlanElement, selected: readonly PlanElement[]): { element: PositionedElement; hosts: ParametricObject[] } | undefined {
  const others = (element: PlanElement) => selected.filter((e) => e !== element);
  const fits = (element: PlanElement) => installable(element) && others(element).length >= 2 && others(element).every(canHost);
  const candidates = selected.includes(clicked) && fits(clicked) ? [clicked] : selected.filter((e) => installable(e) && !canHost(e));
  const [element] = candidates;
  if (candidates.length !== 1 || element === undefined || !fits(element)) return undefined;
  return { element: element as PositionedElement, hosts: others(element) as ParametricObject[] };
}

/** Installs the element into the hosts in one step; as a pin its polarity is "add" and the host holding the point one unit below it comes first. */
export function installIntoSelectedHosts(model: PlanModel, element: PositionedElement, hosts: readonly ParametricObject[], pin: boolean, bounds: (element: PositionedElement) => Box3): void {
  let order = [...hosts];
  if (pin) {
    const below = element.worldTransform(true).applyToPoint(new Vec3(0, 0, -1));
    const under = order.findIndex((host) => bounds(host).containsPoint(below));
    if (under > 0) order = [order[under]!, ...order.filter((_, i) => i !== under)];
  }
  model.inChangeGroup(() => {
    installIntoHosts(element, order, model);
    const placed = model.find(element.id);
    if (pin && placed instanceof ParametricElement) {
      const copy = placed.clone() as ParametricElement;
      copy.polarity = "add";
      model.replace(placed.id, copy);
    }
  });
}

/** Whether the element is a host reference: a reference flagged as track inside a parametric host. */
function isHostReference(element: PlanElement): element is RefElement {
  return element instanceof RefElement && element.track && element.parent !== undefined && canHost(element.parent);
}

/** Removes every host reference to the element (or to the reference's target) and moves the element out of its host, in one step. */
export function uninstallFromAllHosts(model: PlanModel, element: PlanElement): boolean {
  const target = element instanceof RefElement ? element.targetElement() : element;
  if (!(target instanceof PositionedElement)) return false;
  const refs = model.allElements().filter((e) => e instanceof RefElement && e.target === target.id && isHostReference(e));
  const inHost = target.parent !== undefined && canHost(target.parent);
  if (refs.length === 0 && !inHost) return false;
  model.inChangeGroup(() => {
    if (refs.length > 0) model.delete(refs);
    if (inHost) model.move([target], undefined);
  });
  return true;
}

/** The entries for the clicked element and the selection. */
export function hostInstallEntries(model: PlanModel, clicked: PlanElement, selected: readonly PlanElement[], developer: boolean, bounds: (element: PositionedElement) => Box3, done: () => void): MenuTreeEntry[] {
  const entries: MenuTreeEntry[] = [];
  const choice = installChoice(clicked, selected);
  if (choice !== undefined) {
    const count = choice.hosts.length;
    const run = (pin: boolean) => () => {
      installIntoSelectedHosts(model, choice.element, choice.hosts, pin, bounds);
      done();
    };
    entries.push({ id: INSTALL_INTO_HOSTS, title: `${tr("host-install/into", "Install into ")}${count}${tr("host-install/hosts", " hosts")}`, action: run(false) });
    if (developer) entries.push({ id: INSTALL_AS_PIN, title: `${tr("host-install/as-pin", "Install as pin into ")}${count}${tr("host-install/hosts", " hosts")}`, action: run(true) });
  }
  const [only] = selected;
  if (selected.length === 1 && only !== undefined && isHostReference(only)) {
    entries.push({
      id: UNINSTALL,
      key: UNINSTALL,
      title: "Uninstall",
      action: () => {
        model.inChangeGroup(() => model.delete([only]));
        done();
      },
    });
  }
  const target = clicked instanceof RefElement ? clicked.targetElement() : clicked;
  const installed = target instanceof PositionedElement && ((target.parent !== undefined && canHost(target.parent)) || model.allElements().some((e) => e instanceof RefElement && e.target === target.id && isHostReference(e)));
  if (selected.length <= 1 && installed) {
    entries.push({
      id: UNINSTALL_FROM_ALL,
      key: UNINSTALL_FROM_ALL,
      title: "Uninstall from all hosts",
      action: () => {
        if (uninstallFromAllHosts(model, clicked)) done();
      },
    });
  }
  return entries;
}
