// "Object Repository" (Insert > "Object repository…"): the shipped object
// libraries by id, the objects of the chosen one, a 3-D preview of the
// selected object and the scale calculator from the object's scale to the
// plan's. OK answers a copy of the object scaled by the calculator's factor;
// the caller inserts it. A library that cannot be read shows why in the
// dialog and lists nothing; the plan is not touched.
import { PositionedElement } from "../../document/elements/positioned_element";
import type { ElementContext } from "../../document/elements/element_context";
import type { ElementRegistry } from "../../document/elements/element_registry";
import { scaleMatrix } from "../../document/elements/pose_matrix";
import type { AssetFetch } from "../../document/libraries/asset_pack_loader";
import { fetchDocument } from "../../objects/scene/document_fetch";
import { ElementPreview } from "../../objects/framework/parametric_editor_dialog";
import { tr } from "../../platform/i18n/page_translator";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import { manualHeaderIcon, openDialog } from "../../platform/ui/dialog";
import { element } from "../../platform/ui/element";
import type { VectorEditor } from "../core/vector_editor";
import { ScaleCalculator } from "./inputs/scale_calculator";

const NS = "object-repository";
const t = (key: string, english: string) => tr(`${NS}/${key}`, english);

/** The object libraries the dialog offers, each at `objects/` + id + ".qzf". */
export const OBJECT_REPOSITORIES = ["stations", "trees", "bridges", "buildings", "environment", "houses", "tables", "dbsignals"] as const;
/** The plan scale of a plan without one. */
const DEFAULT_PLAN_SCALE = 87;

export const repositoryPath = (id: string): string => `objects/${id}.qzf`;

/** The library chosen last, offered again while the page runs. */
let lastRepository: string = OBJECT_REPOSITORIES[0];

export interface RepositoryObject {
  name: string;
  /** The model scale the object was built in, when the library gives one. */
  scale?: number;
  element: PositionedElement;
}

/** The objects of a library: the first child of each `RepObject`, named by it; fails with the fetch's text. */
export async function readObjectRepository(id: string, context: ElementContext | undefined, get?: AssetFetch, registry?: ElementRegistry): Promise<RepositoryObject[]> {
  const root = await fetchDocument(repositoryPath(id), context, get, registry);
  const objects: RepositoryObject[] = [];
  for (const entry of root.children ?? []) {
    const object = entry.type === "RepObject" ? entry.children?.[0] : undefined;
    if (!(object instanceof PositionedElement)) continue;
    const scale = Number(entry.getAttribute("scale"));
    objects.push({ name: entry.getAttribute("name") ?? entry.id, ...(scale > 0 ? { scale } : {}), element: object });
  }
  return objects;
}

/** The preview the dialog shows the selected object in. */
export interface RepositoryPreview {
  start(): void;
  show(element: PositionedElement): void;
  destroy(): void;
}

export interface ObjectRepositoryOptions {
  context: ElementContext | undefined;
  planScale: number;
  settings: SettingsRegistry;
  get?: AssetFetch;
  registry?: ElementRegistry;
  /** The preview (a 3-D view of its own unless given). */
  preview?: (host: HTMLElement) => RepositoryPreview;
}

/** The object scaled uniformly about its origin by the factor; none when it cannot be. */
function scaledCopy(object: PositionedElement, factor: number): PositionedElement | undefined {
  return factor === 1 ? (object.clone() as PositionedElement) : object.transformedCopy(scaleMatrix(factor));
}

/** Opens the dialog; answers the chosen object scaled to the plan, or none. */
export async function openObjectRepositoryDialog(options: ObjectRepositoryOptions): Promise<PositionedElement | undefined> {
  const content = element("div", "object-repository-dialog");
  const selector = element("select", "object-repository-selector");
  selector.title = t("selector", "Repository Selector");
  selector.setAttribute("aria-label", selector.title);
  for (const id of OBJECT_REPOSITORIES) {
    const option = element("option", "object-repository-choice", t(`repository-${id}`, id.charAt(0).toUpperCase() + id.slice(1)));
    option.value = id;
    selector.append(option);
  }
  selector.value = lastRepository;
  const list = element("div", "object-repository-list");
  const message = element("div", "object-repository-message");
  message.hidden = true;
  const previewHost = element("div", "object-repository-preview");
  const calculator = new ScaleCalculator(options.planScale, options.planScale);
  const side = element("div", "object-repository-side");
  side.append(previewHost, calculator.element);
  const body = element("div", "object-repository-body");
  body.append(list, side);
  content.append(selector, message, body);
  const preview = options.preview?.(previewHost) ?? new ElementPreview(previewHost, options.context, options.planScale, options.settings, "3d");

  let objects: RepositoryObject[] = [];
  let chosen: RepositoryObject | undefined;
  let enableOk: (enabled: boolean) => void = () => {};
  const updateOk = () => enableOk(chosen !== undefined && calculator.factor() !== undefined);
  calculator.element.addEventListener("input", updateOk);
  const showMessage = (lines: string[]) => {
    message.replaceChildren(...lines.map((line) => element("div", "object-repository-message-line", line)));
    message.hidden = lines.length === 0;
  };

  const choose = (object: RepositoryObject, row: HTMLElement) => {
    chosen = object;
    for (const other of list.children) other.classList.toggle("selected", other === row);
    calculator.setFrom(object.scale ?? options.planScale);
    preview.show(object.element);
    updateOk();
  };

  // Only the newest choice of library fills the list.
  let reading = 0;
  const load = async (id: string) => {
    const mine = ++reading;
    objects = [];
    chosen = undefined;
    list.replaceChildren();
    showMessage([]);
    updateOk();
    let read: RepositoryObject[];
    try {
      read = await readObjectRepository(id, options.context, options.get, options.registry);
    } catch (error) {
      if (mine !== reading) return;
      console.warn("object repository not loaded", error);
      showMessage([t("unavailable", "This object repository is not available."), error instanceof Error ? error.message : String(error)]);
      return;
    }
    if (mine !== reading) return;
    objects = read;
    list.replaceChildren(
      ...objects.map((object) => {
        const row = element("div", "object-repository-object", object.name);
        row.tabIndex = 0;
        row.addEventListener("click", () => choose(object, row));
        row.addEventListener("keydown", (event) => {
          if (event.key === "Enter" || event.key === " ") choose(object, row);
        });
        return row;
      }),
    );
  };
  selector.addEventListener("change", () => {
    lastRepository = selector.value;
    void load(selector.value);
  });

  let result: PositionedElement | undefined;
  try {
    const answer = await openDialog(t("title", "Object Repository"), content, ["CLOSE", "OK"], {
      titleKey: `${NS}/title`,
      modal: true,
      headerIcons: [manualHeaderIcon("advanced-tools")],
      okEnabler: (enable) => {
        enableOk = enable;
        updateOk();
      },
      onOpen: () => {
        preview.start();
        void load(selector.value);
      },
      veto: (closing) => {
        if (closing !== "OK") return true;
        const factor = calculator.factor();
        result = chosen === undefined || factor === undefined ? undefined : scaledCopy(chosen.element, factor);
        if (result === undefined) showMessage([t("cannot-scale", "This object cannot be scaled.")]);
        return result !== undefined;
      },
    });
    return answer === "OK" ? result : undefined;
  } finally {
    preview.destroy();
  }
}

/** The plan's scale for objects brought in: its "scale" property, 87 when it has none. */
export function insertionPlanScale(editor: VectorEditor): number {
  const properties = editor.model.existingProperties();
  const stored = properties?.has("scale") ? properties.scale() : 0;
  return stored > 0 ? stored : DEFAULT_PLAN_SCALE;
}

/** The dialog over the editor's plan; the chosen object gets fresh ids and hangs at the pointer until it is dropped. */
export async function insertFromObjectRepository(editor: VectorEditor, settings: SettingsRegistry, options: Pick<ObjectRepositoryOptions, "get" | "registry" | "preview"> = {}): Promise<PositionedElement | undefined> {
  const chosen = await openObjectRepositoryDialog({ context: editor.model.context, planScale: insertionPlanScale(editor), settings, ...options });
  if (chosen === undefined) return undefined;
  editor.model.renumber([chosen]);
  editor.insertElement(chosen);
  return chosen;
}
