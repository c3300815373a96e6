// Entering and leaving editor modes: finishing a drag first, the action
// window and the instrument panel, the frame's callbacks, the resume records
// that bring a parent mode back, the modes offered for one element and the
// mode chooser that shows them.
import type { PlanElement } from "../../document/elements/plan_element";
import { tr } from "../../platform/i18n/page_translator";
import type { EditorMode, ModeContext, ModeViewKind } from "./editor_mode";
import { InstrumentPanel } from "./instrument_panel";
import type { ModeChooser } from "./mode_chooser";
import { ModeResumeSlot, type ResumeRecord } from "./mode_resume";
import { SingleElementEditors } from "./single_element_editors";
import type { ToolWindow, ToolWindowOpener } from "./tool_window";

/** What the host needs of its editor. */
export interface ModeHostEditor {
  readonly dragging: boolean;
  finishDrag(): void;
  viewKind(): ModeViewKind;
  createContext(mode: EditorMode, actionContainer: HTMLElement | undefined, panel: InstrumentPanel | undefined): ModeContext;
  /** Inside one transaction: the mode's `leave`, handles removed, hints and snap highlight cleared, links around the selection updated. */
  afterLeave(mode: EditorMode): void;
  rebuildScene(): void;
  leaveEditContainerLevel(): void;
  editContainerId(): string | undefined;
  enterEditContainer(id: string): void;
  selectedElements(): PlanElement[];
  selectById(id: string): PlanElement | undefined;
  splitSelection(): void;
  state(): string;
  /** Runs on the next turn. */
  later(callback: () => void): void;
  inTransaction(action: () => void): void;
}

export interface ModeHostOptions {
  actionWindows: boolean;
  /** The editor sits in a dialog: its tool windows go above dialogs. */
  inDialog: boolean;
  openToolWindow: ToolWindowOpener;
  createInstrumentPanel?: () => InstrumentPanel;
  onModeEntered?: (name: string, icon: string) => void;
  onModeLeft?: (name: string) => void;
  log?: (message: string, error?: unknown) => void;
}

export class ModeHost {
  active: EditorMode | undefined;
  readonly resume = new ModeResumeSlot();
  readonly editors: SingleElementEditors;
  chooser: ModeChooser | undefined;
  /** Whether transform modes exist (the chooser's translate and rotate buttons). */
  transformModes = false;
  private actionWindow: ToolWindow | undefined;
  private actionContainer: HTMLElement | undefined;
  private panel: InstrumentPanel | undefined;
  private deferredRecord: { record: ResumeRecord; previous: PlanElement[] } | undefined;
  /** The frame's property container and action area, when it has them. */
  propertyContainer: HTMLElement | undefined;
  frameActionContainer: HTMLElement | undefined;

  constructor(
    private readonly editor: ModeHostEditor,
    private readonly options: ModeHostOptions,
  ) {
    this.editors = new SingleElementEditors((message, error) => this.log(message, error));
  }

  private log(message: string, error?: unknown): void {
    (this.options.log ?? ((m, e) => console.error(m, e)))(message, error);
  }

  get instrumentPanel(): InstrumentPanel | undefined {
    return this.panel;
  }

  enter(mode: EditorMode): void {
    if (this.editor.dragging) this.editor.finishDrag();
    if (this.active !== undefined) this.leave(true);
    let container = this.frameActionContainer;
    if (this.options.actionWindows && container === undefined && mode.wantsActionWindow()) {
      this.actionWindow = this.options.openToolWindow({
        id: "actionToolWindow",
        title: tr("mode-host/actions-title", "{0} Actions").replace("{0}", () => mode.name),
        aboveDialogs: this.options.inDialog,
        onClose: () => {
          this.actionWindow = undefined;
          if (this.active === mode) this.leave();
        },
      });
      container = this.actionWindow.body;
    }
    this.actionContainer = container;
    if (mode.wantsInstrumentPanel()) {
      if (this.panel === undefined) {
        this.panel = this.options.createInstrumentPanel?.() ?? new InstrumentPanel();
      }
      this.panel.onClose = () => {
        if (this.active === mode) this.leave();
      };
    } else {
      this.closePanel();
    }
    this.options.onModeEntered?.(mode.name, mode.icon());
    this.active = mode;
    mode.enter(this.editor.createContext(mode, container, mode.wantsInstrumentPanel() ? this.panel : undefined), this.editor.viewKind());
    if (mode.wantsInstrumentPanel() && this.panel !== undefined) {
      const content = this.panel.open({ title: mode.instrumentPanelTitle() || mode.name, icon: mode.icon(), help: mode.instrumentPanelHelp() });
      mode.setInstrumentPanelContent(content);
    }
    if (this.resume.mode !== undefined) {
      this.resume.mode = mode;
      this.resume.takeNext = false;
    }
  }

  private closePanel(): void {
    this.panel?.close();
  }

  /** Leaves the active mode; with no mode one edit-container level is left. */
  leave(switching = false, forDrag = false): void {
    const mode = this.active;
    if (mode === undefined) {
      if (!switching) this.editor.leaveEditContainerLevel();
      return;
    }
    this.options.onModeLeft?.(mode.name);
    mode.propertyContainer?.replaceChildren();
    this.actionContainer?.replaceChildren();
    this.actionContainer = undefined;
    const window = this.actionWindow;
    this.actionWindow = undefined;
    window?.close();
    if (!switching && this.resume.mode !== mode) this.closePanel();
    this.editor.inTransaction(() => this.editor.afterLeave(mode));
    this.active = undefined;
    this.editor.rebuildScene();
    this.refreshChooser();
    if (switching) return;
    const record = this.resume.take(mode, forDrag);
    if (record !== undefined) this.scheduleResume(record, forDrag);
  }

  private scheduleResume(record: ResumeRecord, forDrag: boolean): void {
    const previous = this.editor.selectedElements();
    this.editor.later(() => {
      if (this.active !== undefined) {
        if (forDrag) this.resume.store(this.active, record);
        return;
      }
      if (this.editor.dragging) {
        this.deferredRecord = { record, previous };
        return;
      }
      this.applyResume(record, previous);
    });
  }

  /** A drag ended: a resume deferred until then runs now. */
  resumeDeferred(): void {
    const deferred = this.deferredRecord;
    this.deferredRecord = undefined;
    if (deferred !== undefined) this.applyResume(deferred.record, deferred.previous);
  }

  private applyResume(record: ResumeRecord, previous: PlanElement[]): void {
    if (record.containerId !== undefined && this.editor.editContainerId() !== record.containerId) this.editor.enterEditContainer(record.containerId);
    if (this.editor.state() !== "navigation") return;
    const element = record.elementId === undefined ? undefined : this.editor.selectById(record.elementId);
    const mode = element === undefined ? undefined : this.openEditorOf(element, record.preferredMode);
    record.onResume?.(mode, previous);
    if (record.next !== undefined && mode !== undefined) this.resume.store(mode, record.next);
  }

  /** Opens the editor of an element: the selection drawn apart, the offered modes in the chooser, the preferred mode (else the first) entered. */
  openEditorOf(element: PlanElement, preferred?: string): EditorMode | undefined {
    this.editor.splitSelection();
    const modes = this.editors.offeredModes(element);
    this.chooser?.fill({ transformModes: this.transformModes, hasSelection: true, modes });
    const mode = modes.find((m) => m.name === preferred) ?? modes[0];
    if (mode !== undefined) this.enter(mode);
    return mode;
  }

  /** The chooser's content for the current selection, while no mode is active. */
  refreshChooser(editingAllowed = true): void {
    if (this.chooser === undefined || this.active !== undefined) return;
    if (!editingAllowed) {
      this.chooser.fill(undefined);
      return;
    }
    const selected = this.editor.selectedElements();
    const modes = selected.length === 1 ? this.editors.offeredModes(selected[0]!) : [];
    this.chooser.fill({ transformModes: this.transformModes, hasSelection: selected.length > 0, modes });
  }

  /** Stores a resume record for the mode (the slot follows mode switches). */
  storeResume(mode: EditorMode, record: ResumeRecord, takeNext = false): void {
    this.resume.store(mode, record, takeNext);
  }

  destroy(): void {
    this.resume.clear();
    try {
      if (this.active !== undefined) this.leave(false);
    } catch (error) {
      this.log("destroy: leaving the mode failed", error);
    }
    try {
      this.chooser?.close();
    } catch (error) {
      this.log("destroy: closing the mode chooser failed", error);
    }
    try {
      this.actionWindow?.close();
    } catch (error) {
      this.log("destroy: closing the action window failed", error);
    }
    try {
      this.panel?.close();
    } catch (error) {
      this.log("destroy: closing the instrument panel failed", error);
    }
  }
}
