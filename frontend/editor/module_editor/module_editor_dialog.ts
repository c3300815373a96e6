// The "Module Editor" dialog: the left column chooses, creates, compares and
// downloads a module and shows where it comes from and its metadata; the rail
// list filters the module's rails by kind; the rail panel shows and edits the
// chosen rail (its numbers, remark, settings and passages), lists its draft
// (connectors and segments) with "Add Connector", "Add Line Segment", "Add
// Curved Segment", "Delete" and "Make Element Drivable". Leaving a changed
// rail shows its changes to keep or drop; leaving a changed module asks to
// save it as a user module.
import { encodeSingleByteDocument } from "../../document/syntax/layout_writer";
import { tr } from "../../platform/i18n/page_translator";
import { platformBridge } from "../../platform/platform_bridge";
import { openDialog, type DialogResult } from "../../platform/ui/dialog";
import { diffLinesPanel } from "../../platform/ui/diff_lines_panel";
import { diffLines } from "../../platform/diff/line_diff";
import { chooseEarlierVersion } from "../../platform/ui/earlier_versions_dialog";
import { confirmDialog, promptText, showError } from "../../platform/ui/message_dialogs";
import type { ModuleRegistry } from "../../track/library/module_registry";
import { moduleNode, type ModuleRecord } from "../../track/library/module_record";
import { railPreviewSvg } from "../../track/library/rail_preview";
import { moduleFileName } from "../../track/library/user_modules";
import { CSeg, LSeg, TrackSegment } from "../../track/model/track_segments";
import { Vec3 } from "../../platform/core/vec3";
import type { Rail } from "../../track/model/rail";
import { CATALOG_STATES, RAIL_KINDS, type CatalogStatus, type RailKind } from "../../track/model/rail_kinds";
import type { Connector } from "../../track/model/connector";
import { downloadBytes } from "../dialogs/data_export_dialog";
import { adminTab } from "./admin_tab";
import { autoConnect } from "./auto_connect";
import { askNewConnector, askNewCurvedSegment, askNewLineSegment } from "./draft_dialogs";
import { copyDraft, draftOf, makeDrivable, mirrorDraft, type RailDraft } from "./make_drivable";
import { EditHistory } from "./edit_history";
import { editModuleMetadata } from "./metadata_dialog";
import { openModuleDiff } from "./module_diff_dialog";
import { editTrackProfile } from "./track_profile_dialog";
import type { DiffOptionStore } from "./module_editor_settings";
import { mirroredCounterpart, newRail, newRailIdProblem } from "./new_rail";
import { askNewRail } from "./new_rail_dialog";
import { listedRails, moduleCopy, moduleText, newModuleNameProblem, railFields, railText, recordOf, webAddress } from "./module_editor_model";

const PREFIX = "module-editor";
const t = (key: string, fallback: string) => tr(`${PREFIX}/${key}`, fallback);

export interface ModuleEditorOptions {
  libraries: ModuleRegistry;
  /** Whether deprecated and discontinued rails are listed too. */
  showDiscontinued: () => boolean;
  /** The options of the textual module diff. */
  diffOptions: DiffOptionStore;
  /** Developer mode: the admin tab is offered. */
  developer: () => boolean;
}

function element<K extends keyof HTMLElementTagNameMap>(tag: K, className: string, text?: string): HTMLElementTagNameMap[K] {
  const made = document.createElement(tag);
  made.className = className;
  if (text !== undefined) made.textContent = text;
  return made;
}

function button(className: string, text: string, action: () => unknown): HTMLButtonElement {
  const made = element("button", className, text);
  made.type = "button";
  made.addEventListener("click", () => void action());
  return made;
}

const na = () => t("not-available", "N/A");
const number = (value: number) => String(Math.round(value * 100) / 100);
const degrees = (radians: number) => number((radians * 180) / Math.PI);

function segmentText(segment: TrackSegment): string {
  const at = `(${number(segment.position.x)}, ${number(segment.position.y)})`;
  if (segment instanceof LSeg) return `${t("line-segment", "Line")} ${number(segment.len)} ${at}`;
  if (segment instanceof CSeg) return `${t("curved-segment", "Curve")} R ${number(segment.rad)} / ${degrees(segment.arc)}° ${at}`;
  return `${segment.type} ${at}`;
}

function connectorText(connector: Connector): string {
  const angle = degrees(Math.atan2(connector.direction.y, connector.direction.x));
  return `${connector.name} (${number(connector.position.x)}, ${number(connector.position.y)}) ${angle}°`;
}

interface RailSnapshot {
  rail: Rail;
  draft: RailDraft;
  setting: string | undefined;
}

/** What the editor holds between redraws. */
class EditorState {
  module: ModuleRecord | undefined;
  moduleChanged = false;
  railId: string | undefined;
  rail: Rail | undefined;
  draft: RailDraft | undefined;
  railChanged = false;
  kindFilter: RailKind | undefined;
  setting: string | undefined;
  /** The draft element whose fields are shown. */
  picked: Connector | TrackSegment | undefined;
}

export async function openModuleEditor(options: ModuleEditorOptions): Promise<void> {
  const { libraries } = options;
  await libraries.ready;
  const state = new EditorState();
  const root = element("div", "module-editor");
  const left = element("div", "module-editor-left");
  const list = element("div", "module-editor-rails");
  const panel = element("div", "module-editor-rail-panel");
  root.append(left, list, panel);

  const moduleChoice = element("select", "module-editor-module");
  moduleChoice.setAttribute("aria-label", t("select-module", "Select Module"));
  const fillModuleChoice = () => {
    const names = [...libraries.allModuleInfos().keys()].sort((a, b) => a.localeCompare(b));
    moduleChoice.replaceChildren(new Option(t("select-module", "Select Module"), ""), ...names.map((name) => new Option(name, name, false, name === state.module?.name)));
  };
  const moduleInfo = element("div", "module-editor-info");

  /** Whether the edited rail may be left: its changes kept or dropped as the user says. */
  const leaveRail = async (): Promise<boolean> => {
    if (!state.railChanged || state.rail === undefined || state.module === undefined) return true;
    const changes = element("div", "module-editor-changes");
    changes.append(element("p", "module-editor-changes-title", t("changes", "Changes:")), diffLinesPanel(diffLines(railText(state.module.rails.get(state.railId ?? "")), railText(state.rail))));
    const answer = await openDialog(t("rail-changed", "Keep the changes of this rail?"), changes, ["CLOSE", "NO", "OK"], {
      texts: { OK: t("keep-changes", "Keep"), NO: t("discard", "Discard"), CLOSE: t("stay", "Stay") },
    });
    if (answer === "CLOSE") return false;
    if (answer === "OK") {
      state.module.rails.set(state.rail.id, state.rail);
      state.moduleChanged = true;
    }
    state.railChanged = false;
    return true;
  };

  /** Whether the module may be left: saved, dropped, or (answer Cancel) kept open. */
  const leaveModule = async (): Promise<boolean> => {
    if (!(await leaveRail())) return false;
    if (!state.moduleChanged || state.module === undefined) return true;
    const name = state.module.name;
    const answer = await confirmDialog(t("save-question", 'Save the changes of module "{0}" to your library?').replace("{0}", () => name), {
      withoutOk: true,
      yesText: t("save", "Save"),
      noText: t("discard", "Discard"),
    });
    if (answer === "CLOSE") return false;
    if (answer === "YES") {
      libraries.replaceRecord(name, moduleNode(state.module));
      const result = await libraries.saveUserModule(name);
      if (!result.ok) {
        console.error("Failed to save module");
        return false;
      }
    }
    state.moduleChanged = false;
    return true;
  };

  const chooseModule = async (name: string) => {
    if (!(await leaveModule())) {
      moduleChoice.value = state.module?.name ?? "";
      return;
    }
    state.module = undefined;
    state.rail = undefined;
    state.railId = undefined;
    state.draft = undefined;
    if (name !== "") {
      try {
        state.module = moduleCopy(libraries, await libraries.whenLoaded(name));
      } catch (error) {
        await showError(t("load-failed", 'The module "{0}" could not be loaded').replace("{0}", () => name));
        console.error(error);
      }
    }
    fillModuleChoice();
    redraw();
  };
  moduleChoice.addEventListener("change", () => void chooseModule(moduleChoice.value));

  const createModule = async () => {
    const name = await promptText(t("enter-module-name", "Enter module name:"), "", t("create-module", "Create Module"));
    if (name === null) return;
    const problem = newModuleNameProblem(name, libraries);
    if (problem === "exists") {
      await showError(t("module-exists", 'A module named "{0}" already exists. Please choose a different name.').replace("{0}", () => name.trim()));
      return;
    }
    if (problem === "empty" || !(await leaveModule())) return;
    libraries.installSessionModule({ _type: "Module", name: name.trim() });
    await chooseModule(name.trim());
  };

  const diffModule = async () => {
    const module = state.module;
    if (module === undefined) return;
    let stored = "";
    try {
      stored = libraries.moduleOrigin(module.name) === "official" ? moduleText(recordOf(libraries, module.name, await libraries.readShipped(module.name))) : moduleText(libraries.record(module.name)!);
    } catch (error) {
      console.error("Error showing module diff:", error);
    }
    let edited = module;
    if (state.railChanged && state.rail !== undefined) {
      edited = moduleCopy(libraries, module);
      edited.rails.set(state.rail.id, state.rail);
    }
    await openModuleDiff(stored, moduleText(edited), options.diffOptions);
  };

  const downloadModule = () => {
    if (state.module === undefined) return;
    downloadBytes(moduleFileName(state.module.name, new Set()), encodeSingleByteDocument(moduleNode(state.module)), "application/xml");
  };

  left.append(
    moduleChoice,
    button("module-editor-create", t("create-module", "Create Module"), createModule),
    button("module-editor-diff", t("diff-module", "Diff Module"), diffModule),
    button("module-editor-download", t("download-module", "Download Module"), downloadModule),
    moduleInfo,
  );

  const originNote = (module: ModuleRecord): HTMLElement => {
    const note = element("div", "module-editor-origin");
    const name = module.name;
    const redo = async (run: () => Promise<unknown>) => {
      await run();
      state.moduleChanged = false;
      state.railChanged = false;
      await chooseModuleAgain(name);
    };
    switch (libraries.moduleOrigin(name)) {
      case "library": {
        const shipped = libraries.shippedInfo(name)?.file;
        if (shipped === undefined) {
          note.append(element("p", "", t("origin-library", "This module is in your library.")));
          note.append(button("module-editor-remove", t("remove-from-library", "Remove from my library…"), () => redo(() => libraries.removeUserModule(name))));
        } else {
          note.append(element("p", "", t("origin-own-version", "You are editing your own version of this module, which replaces the one that comes with Quarn.")));
          const basedOn = module.attributes.get("basedOn");
          if (basedOn !== undefined && basedOn !== shipped) note.append(element("p", "module-editor-outdated", t("origin-outdated", "Quarn's version has changed since you took it over.")));
          note.append(button("module-editor-revert", t("use-shipped", "Use Quarn's version…"), () => redo(() => libraries.revertUserModule(name))));
        }
        note.append(
          button("module-editor-earlier", t("earlier-versions", "Earlier versions…"), async () => {
            const { versions } = await libraries.listEarlierVersions(name);
            const chosen = await chooseEarlierVersion(name, versions);
            if (chosen !== undefined) await redo(() => libraries.restoreEarlierVersion(name, chosen.id));
          }),
        );
        break;
      }
      case "plan":
        note.append(element("p", "", t("origin-plan", "This module comes with the open plan and is not in your library; saving it puts it there.")));
        break;
      case "session":
        note.append(element("p", "", t("origin-session", "This module was loaded for this session only and is not stored; saving it puts it into your library.")));
        break;
      default:
        break;
    }
    return note;
  };
  const chooseModuleAgain = async (name: string) => {
    state.module = undefined;
    await chooseModule(libraries.hasModule(name) ? name : "");
  };

  const metadata = (module: ModuleRecord): HTMLElement => {
    const table = element("dl", "module-editor-metadata");
    const info = module.info;
    const produced =
      info.producedFrom !== undefined && info.producedTill !== undefined
        ? `${info.producedFrom} - ${info.producedTill}`
        : info.producedFrom !== undefined
          ? t("since", "since {0}").replace("{0}", String(info.producedFrom))
          : info.producedTill !== undefined
            ? t("until", "until {0}").replace("{0}", String(info.producedTill))
            : na();
    const rows: [string, string, string | HTMLElement][] = [
      ["name", t("name", "Name"), module.name],
      ["author", t("author", "Author"), info.author ?? na()],
      ["manufacturer", t("manufacturer", "Manufacturer"), info.manufacturer ?? na()],
      ["manufacturer-url", t("manufacturer-url", "Manufacturer URL"), manufacturerLink(info.manufacturerUrl)],
      ["bedding", t("bedding", "Bedding"), `${number(module.bedding)} mm`],
      ["gauge", t("gauge", "Gauge"), `${number(module.gauge)} mm`],
      ["track-material", t("track-material", "Track Material"), module.trackMaterial],
      ["catalog-status", t("catalog-status", "Catalog Status"), module.catalogStatus],
      ["produced", t("produced", "Produced"), produced],
    ];
    for (const [key, label, value] of rows) {
      const dd = element("dd", `module-editor-${key}`);
      dd.append(value);
      table.append(element("dt", "", label), dd);
    }
    return table;
  };
  const manufacturerLink = (url: string | undefined): string | HTMLElement => {
    const address = webAddress(url);
    if (address === undefined) return url ?? na();
    const link = element("a", "module-editor-link", url);
    link.href = address;
    link.addEventListener("click", (event) => {
      event.preventDefault();
      platformBridge().openUrlInBrowser(address);
    });
    return link;
  };

  // ---- rail list ----
  const chooseRail = async (id: string | undefined) => {
    if (!(await leaveRail())) {
      redraw();
      return;
    }
    state.railId = id;
    const stored = id === undefined ? undefined : state.module?.rails.get(id);
    state.rail = stored?.clone() as Rail | undefined;
    state.draft = state.rail === undefined ? undefined : draftOf(state.rail);
    state.setting = state.rail?.settingNames()[0];
    state.picked = undefined;
    history.start(snapshot());
    redraw();
  };
  /** The rail and its draft as they are now, for the rail's undo history. */
  const snapshot = (): RailSnapshot | undefined =>
    state.rail === undefined || state.draft === undefined ? undefined : { rail: state.rail.clone() as Rail, draft: copyDraft(state.draft), setting: state.setting };
  const restore = (taken: RailSnapshot | undefined) => {
    if (taken === undefined) return;
    state.rail = taken.rail.clone() as Rail;
    state.draft = copyDraft(taken.draft);
    state.setting = taken.setting;
    state.picked = undefined;
    state.railChanged = history.atChange();
    redraw();
  };
  const history = new EditHistory<RailSnapshot | undefined>();
  const railChanged = () => {
    state.railChanged = true;
    history.record(snapshot());
    redraw();
  };

  const drawList = () => {
    list.replaceChildren();
    const module = state.module;
    if (module === undefined) return;
    const filter = element("select", "module-editor-kind-filter");
    filter.append(new Option(t("all-kinds", "All kinds"), ""), ...RAIL_KINDS.map((kind) => new Option(kind, kind, false, kind === state.kindFilter)));
    filter.addEventListener("change", () => {
      state.kindFilter = filter.value === "" ? undefined : (filter.value as RailKind);
      drawList();
    });
    const rails = element("select", "module-editor-rail-list");
    rails.size = 16;
    for (const rail of listedRails(module.rails.values(), state.kindFilter, options.showDiscontinued())) rails.add(new Option(rail.id, rail.id, false, rail.id === state.railId));
    rails.addEventListener("change", () => void chooseRail(rails.value));
    const remove = button("module-editor-delete-rail", t("delete-rail", "Delete Selected Rail"), async () => {
      if (state.railId === undefined) return;
      if ((await confirmDialog(t("delete-rail-question", "Are you sure you want to delete this element?"))) !== "OK") return;
      module.rails.delete(state.railId);
      state.moduleChanged = true;
      state.railChanged = false;
      await chooseRail(undefined);
    });
    remove.disabled = state.railId === undefined;
    const add = button("module-editor-add-rail", t("add-new-rail", "Add New Rail"), async () => {
      const spec = await askNewRail(module);
      if (spec === undefined || !(await leaveRail())) return;
      module.rails.set(spec.id, newRail(spec, module));
      state.moduleChanged = true;
      await chooseRail(spec.id);
    });
    const mirror = button("module-editor-mirror-rail", t("mirrored-counterpart", "Create Mirrored Counterpart…"), async () => {
      const rail = state.railId === undefined ? undefined : module.rails.get(state.railId);
      if (rail === undefined || !(await leaveRail())) return;
      const id = await promptText(t("mirror-id", "ID of the mirrored element:"), "", undefined, { validator: (text) => newRailIdProblem(text, module) === "" });
      if (id === null) return;
      const { rail: mirrored, status } = mirroredCounterpart(rail, id);
      if (!status.ok) {
        await showError(status.error);
        return;
      }
      module.rails.set(mirrored.id, mirrored);
      state.moduleChanged = true;
      await chooseRail(mirrored.id);
    });
    mirror.disabled = state.railId === undefined;
    list.append(filter, rails, add, remove, mirror);
  };

  // ---- rail panel ----
  const textField = (key: string, label: string, value: string, enabled: boolean, onChange: (text: string) => void): HTMLElement => {
    const caption = element("label", `module-editor-field module-editor-${key}`, label);
    const input = element("input", "");
    input.value = value;
    input.disabled = !enabled;
    input.addEventListener("change", () => onChange(input.value));
    caption.append(input);
    return caption;
  };

  const drawSettings = (rail: Rail): HTMLElement => {
    const box = element("div", "module-editor-settings");
    const names = element("select", "module-editor-setting-list");
    names.size = 4;
    for (const name of rail.settingNames()) names.add(new Option(name, name, false, name === state.setting));
    names.addEventListener("change", () => {
      state.setting = names.value;
      redraw();
    });
    const add = button("module-editor-add-setting", t("add-setting", "Add Setting"), async () => {
      const name = await promptText(t("enter-setting-name", "Enter new setting name:"), "");
      if (name === null || name === "") return;
      if (rail.settings.has(name)) {
        await showError(t("setting-exists", "Setting already exists!"));
        return;
      }
      rail.settings.set(name, new Map([...rail.connectors.keys()].map((connector) => [connector, connector])));
      state.setting = name;
      railChanged();
    });
    const remove = button("module-editor-delete-setting", t("delete-setting", "Delete Setting"), async () => {
      const name = state.setting;
      if (name === undefined) return;
      if ((await confirmDialog(t("delete-setting-question", 'Are you sure you want to delete the setting "{setting}"?').replace("{setting}", () => name))) !== "OK") return;
      rail.settings.delete(name);
      state.setting = rail.settingNames()[0];
      railChanged();
    });
    remove.disabled = state.setting === undefined;
    box.append(element("h4", "", t("settings", "Settings")), names, add, remove);
    const passages = state.setting === undefined ? undefined : rail.settings.get(state.setting);
    if (passages !== undefined) {
      for (const [from, to] of passages) {
        const row = element("div", "module-editor-passage", `${from} --> `);
        const target = element("select", "module-editor-passage-target");
        for (const name of rail.connectors.keys()) target.add(new Option(name, name, false, name === to));
        target.addEventListener("change", () => {
          passages.set(from, target.value);
          railChanged();
        });
        row.append(target);
        box.append(row);
      }
    }
    return box;
  };

  const drawDraft = (rail: Rail, draft: RailDraft): HTMLElement => {
    const box = element("div", "module-editor-draft");
    const elements = element("select", "module-editor-elements");
    elements.size = 8;
    const entries: { element: Connector | TrackSegment; remove: () => void }[] = [];
    for (const connector of draft.connectors) {
      elements.add(new Option(connectorText(connector), String(entries.length), false, connector === state.picked));
      entries.push({ element: connector, remove: () => draft.connectors.splice(draft.connectors.indexOf(connector), 1) });
    }
    for (const segment of draft.segments) {
      elements.add(new Option(segmentText(segment), String(entries.length), false, segment === state.picked));
      entries.push({ element: segment, remove: () => draft.segments.splice(draft.segments.indexOf(segment), 1) });
    }
    elements.multiple = true;
    const chosen = () => [...elements.selectedOptions].map((option) => entries[Number(option.value)]!);
    elements.addEventListener("change", () => {
      const picked = chosen();
      state.picked = picked.length === 1 ? picked[0]!.element : undefined;
      redraw();
    });
    const toolbar = element("div", "module-editor-toolbar");
    const remove = button("module-editor-delete", t("delete", "Delete"), () => {
      const picked = chosen();
      if (picked.length === 0) return;
      for (const entry of picked) entry.remove();
      state.picked = undefined;
      railChanged();
    });
    const connect = button("module-editor-auto-connect", t("auto-connect", "Auto connect"), async () => {
      const ends = chosen().map((entry) => entry.element);
      if (ends.length !== 2 || !ends.every((end): end is Connector => !(end instanceof TrackSegment))) {
        await showError(t("auto-connect-two", "Select exactly two connectors"));
        return;
      }
      const segments = autoConnect(ends[0], ends[1]);
      if (segments === undefined) {
        await showError(t("auto-connect-failed", "The two connectors could not be connected"));
        return;
      }
      draft.segments.push(...segments);
      railChanged();
      libraries.services.ui?.notify("info", t("auto-connected", "Elements connected successfully"));
    });
    const undo = button("module-editor-undo", t("undo", "Undo"), () => restore(history.undo()));
    const redo = button("module-editor-redo", t("redo", "Redo"), () => restore(history.redo()));
    undo.disabled = !history.canUndo();
    redo.disabled = !history.canRedo();
    toolbar.append(
      undo,
      redo,
      button("module-editor-add-curve", t("add-curved-segment", "Add Curved Segment"), async () => {
        const segment = await askNewCurvedSegment();
        if (segment === undefined) return;
        draft.segments.push(segment);
        railChanged();
      }),
      button("module-editor-add-line", t("add-line-segment", "Add Line Segment"), async () => {
        const segment = await askNewLineSegment();
        if (segment === undefined) return;
        draft.segments.push(segment);
        railChanged();
      }),
      button("module-editor-add-connector", t("add-connector", "Add Connector"), async () => {
        const connector = await askNewConnector(draft);
        if (connector === undefined) return;
        draft.connectors.push(connector);
        railChanged();
      }),
      remove,
      ...(["horizontally", "vertically"] as const).map((direction) =>
        button(`module-editor-mirror-${direction}`, direction === "horizontally" ? t("mirror-horizontally", "Mirror horizontally") : t("mirror-vertically", "Mirror vertically"), async () => {
          const status = mirrorDraft(draft, direction);
          if (!status.ok) await showError(status.error);
          else railChanged();
        }),
      ),
      connect,
      button("module-editor-make-drivable", t("make-drivable", "Make Element Drivable"), () => {
        state.rail = makeDrivable(rail, draft);
        state.draft = draftOf(state.rail);
        state.setting = state.rail.settingNames()[0];
        railChanged();
      }),
    );
    box.append(toolbar, elements);
    if (state.picked !== undefined && entries.some((entry) => entry.element === state.picked)) box.append(properties(state.picked));
    return box;
  };

  /** The chosen draft element's fields: its place and heading, a segment's track flag and size. */
  const properties = (picked: Connector | TrackSegment): HTMLElement => {
    const box = element("div", "module-editor-properties");
    const numberField = (key: string, label: string, value: number, apply: (value: number) => void) => {
      const caption = element("label", `module-editor-field module-editor-property-${key}`, label);
      const input = element("input", "");
      input.type = "number";
      input.step = "any";
      input.value = number(value);
      input.addEventListener("change", () => {
        const parsed = Number(input.value);
        if (input.value.trim() === "" || !Number.isFinite(parsed)) {
          input.value = number(value);
          return;
        }
        apply(parsed);
        railChanged();
      });
      caption.append(input);
      box.append(caption);
    };
    const heading = Math.atan2(picked.direction.y, picked.direction.x);
    numberField("x", t("x-position", "X Position:"), picked.position.x, (x) => (picked.position = new Vec3(x, picked.position.y, picked.position.z)));
    numberField("y", t("y-position", "Y Position:"), picked.position.y, (y) => (picked.position = new Vec3(picked.position.x, y, picked.position.z)));
    const headingLabel = picked instanceof TrackSegment ? t("heading", "Heading:") : t("angle", "Angle:");
    numberField("heading", headingLabel, (heading * 180) / Math.PI, (degrees) => {
      const radians = (degrees * Math.PI) / 180;
      picked.direction = new Vec3(Math.cos(radians), Math.sin(radians), 0);
    });
    if (picked instanceof TrackSegment) {
      const caption = element("label", "module-editor-field module-editor-property-track", t("track", "Track:"));
      const box2 = element("input", "");
      box2.type = "checkbox";
      box2.checked = picked.isTrack;
      box2.addEventListener("change", () => {
        picked.isTrack = box2.checked;
        railChanged();
      });
      caption.append(box2);
      box.append(caption);
    }
    if (picked instanceof LSeg) numberField("length", t("length", "Length:"), picked.len, (length) => (picked.len = Math.max(0, length)));
    if (picked instanceof CSeg) {
      numberField("radius", t("radius", "Radius:"), picked.rad, (radius) => (picked.rad = Math.max(0, radius)));
      numberField("arc", t("angle", "Angle:"), (picked.arc * 180) / Math.PI, (degrees) => (picked.arc = (Math.max(-360, Math.min(360, degrees)) * Math.PI) / 180));
    }
    return box;
  };

  const statusField = (rail: Rail): HTMLElement => {
    const caption = element("label", "module-editor-field module-editor-rail-status", t("catalog-status-field", "Catalog Status:"));
    const choice = element("select", "");
    for (const status of CATALOG_STATES) choice.add(new Option(t(`status-${status}`, status), status, false, status === rail.catalogStatus));
    choice.addEventListener("change", () => {
      rail.catalogStatus = choice.value as CatalogStatus;
      railChanged();
    });
    caption.append(choice);
    return caption;
  };
  /** "Transition to:": the other modules a transition piece leads to, kept sorted. */
  const transitionField = (rail: Rail): HTMLElement => {
    const caption = element("label", "module-editor-field module-editor-rail-transition", t("transition-to", "Transition to:"));
    const choice = element("select", "");
    choice.multiple = true;
    choice.size = 4;
    const own = state.module?.name;
    const names = [...libraries.allModuleInfos().keys()].filter((name) => name !== own).sort((a, b) => a.localeCompare(b));
    for (const name of names) choice.add(new Option(name, name, false, rail.transitionTo.includes(name)));
    choice.addEventListener("change", () => {
      rail.transitionTo = [...choice.selectedOptions].map((option) => option.value).sort();
      railChanged();
    });
    caption.append(choice, element("span", "module-editor-transition-none", rail.transitionTo.length === 0 ? t("none", "(none)") : ""));
    return caption;
  };
  const mirrorText = (rail: Rail): string => {
    const mirror = rail.mirrorName;
    if (mirror === undefined || mirror === "") return t("mirror-not-declared", "(not declared)");
    return mirror === rail.id ? t("mirror-itself", "(itself, turned)") : mirror;
  };

  const drawPanel = () => {
    panel.replaceChildren();
    const rail = state.rail;
    const draft = state.draft;
    if (rail === undefined || draft === undefined || state.module === undefined) return;
    const fields = railFields(rail.kind);
    const kind = rail.subtype === "none" ? rail.kind : `${rail.kind} (${rail.subtype})`;
    const preview = element("div", "module-editor-preview");
    preview.innerHTML = railPreviewSvg(rail);
    preview.firstElementChild?.setAttribute("width", "240");
    preview.firstElementChild?.setAttribute("height", "240");
    const setText = (name: "info0" | "info1" | "info2" | "remark") => (text: string) => {
      if (text.trim() === "") delete rail.texts[name];
      else rail.texts[name] = text.trim();
      railChanged();
    };
    panel.append(
      element("div", "module-editor-rail-id", `${t("id", "ID:")} ${rail.id}`),
      element("div", "module-editor-rail-module", `${t("module", "Module:")} ${state.module.name}`),
      element("div", "module-editor-rail-kind", `${t("rail-type", "Rail Type:")} ${kind}`),
      textField("length", t("length", "Length:"), rail.texts.info1 ?? "", fields.length, setText("info1")),
      textField("radius", t("radius", "Radius:"), rail.texts.info0 ?? "", fields.radius, setText("info0")),
      textField("angle", t("angle", "Angle:"), rail.texts.info2 ?? "", fields.angle, setText("info2")),
      textField("remark", t("remark", "Remark:"), rail.texts.remark ?? "", true, setText("remark")),
      ...(rail.kind === "transition" ? [transitionField(rail)] : []),
      statusField(rail),
      element("div", "module-editor-rail-mirror", `${t("mirror-image", "Mirror image:")} ${mirrorText(rail)}`),
      preview,
      drawDraft(rail, draft),
      drawSettings(rail),
    );
  };

  const redraw = () => {
    moduleInfo.replaceChildren();
    if (state.module !== undefined) {
      const module = state.module;
      const edit = button("module-editor-edit-metadata", t("edit-metadata", "Edit Module Metadata"), async () => {
        if (!(await editModuleMetadata(module, libraries.allModuleInfos().values()))) return;
        state.rail?.takeModuleDefaults(module.gauge, module.bedding, module.roadbed, module.trackMaterial);
        state.moduleChanged = true;
        redraw();
      });
      const profile = button("module-editor-track-profile", t("track-profile", "Track Profile"), async () => {
        if (!(await editTrackProfile(module))) return;
        state.moduleChanged = true;
        redraw();
      });
      moduleInfo.append(originNote(module), edit, profile, metadata(module));
    }
    drawList();
    drawPanel();
  };

  fillModuleChoice();
  redraw();
  let content: HTMLElement = root;
  if (options.developer()) {
    content = element("div", "module-editor-tabs");
    const tabs = element("div", "module-editor-tab-buttons");
    const admin = adminTab(libraries, (module, rail) => {
      void (async () => {
        show(root);
        if (state.module?.name !== module) await chooseModule(module);
        if (state.module?.name === module) await chooseRail(rail);
      })();
    });
    const show = (page: HTMLElement) => {
      root.hidden = page !== root;
      admin.hidden = page !== admin;
    };
    tabs.append(button("module-editor-tab-editor", t("title", "Module Editor"), () => show(root)), button("module-editor-tab-admin", t("admin", "Admin"), () => show(admin)));
    content.append(tabs, root, admin);
    show(root);
  }
  const veto = async (_result: DialogResult) => leaveModule();
  await openDialog(t("title", "Module Editor"), content, ["CLOSE"], { sizePercent: 90, modal: true, veto });
}
