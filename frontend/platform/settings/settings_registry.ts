// `SettingsRegistry`: every user setting of the page. Parts register typed
// options; the registry keeps only the values the user changed (a missing
// value reads as the option's default), checks every typed read and write
// against the registration, and holds the group tree of the settings dialog.

export type SettingType =
  | "BOOLEAN"
  | "STRING"
  | "STRINGLIST"
  | "SINGLESELECT"
  | "MULTISELECT"
  | "COMMANDSHORTCUTS"
  | "INTEGER"
  | "FLOAT";

export type SettingScope = "app" | "site";
export type SettingValue = boolean | string | number | string[];

export interface SettingChoice {
  id: string;
  title: string;
  description?: string;
}

/** One registered option; the setters return the option so that registrations read as one line. */
export class SettingOption {
  scope: SettingScope = "app";
  namespace = "app";
  isHidden = false;
  isAdvanced = false;
  isDeveloperOnly = false;
  choices: SettingChoice[] = [];
  minimum: number | undefined = undefined;
  maximum: number | undefined = undefined;
  /** For decimal numbers: what they measure ("time", "length") and the unit shown ("s", "ms", "mm"). */
  quantity: string | undefined = undefined;
  unit: string | undefined = undefined;

  constructor(
    readonly type: SettingType,
    readonly key: string,
    public group: string | undefined,
    public title: string,
    public description: string,
    public defaultValue: SettingValue,
  ) {}

  site(): this {
    this.scope = "site";
    return this;
  }

  hidden(hidden = true): this {
    this.isHidden = hidden;
    return this;
  }

  advanced(): this {
    this.isAdvanced = true;
    return this;
  }

  developerOnly(): this {
    this.isDeveloperOnly = true;
    return this;
  }

  inNamespace(namespace: string): this {
    this.namespace = namespace;
    return this;
  }
}

export interface SettingsGroupSpec {
  id: string;
  title: string;
  description?: string;
  advanced?: boolean;
  /** A page group is a page of its own in the dialog and cannot have child groups. */
  page?: boolean;
  children?: SettingsGroupSpec[];
}

export interface SettingsGroup {
  id: string;
  title: string;
  description: string;
  advanced: boolean;
  page: boolean;
  parent: string | undefined;
  children: SettingsGroup[];
}

function sameValue(a: unknown, b: unknown): boolean {
  if (Array.isArray(a) && Array.isArray(b)) return a.length === b.length && a.every((v, i) => v === b[i]);
  return a === b;
}

function isStringList(value: unknown): value is string[] {
  return Array.isArray(value) && value.every((entry) => typeof entry === "string");
}

/** Whether a stored value has the form of the type (a hand-edited file may hold anything). */
export function fitsType(type: SettingType, value: unknown): boolean {
  switch (type) {
    case "BOOLEAN":
      return typeof value === "boolean";
    case "STRING":
    case "SINGLESELECT":
      return typeof value === "string";
    case "STRINGLIST":
    case "MULTISELECT":
    case "COMMANDSHORTCUTS":
      return isStringList(value);
    case "INTEGER":
    case "FLOAT":
      return typeof value === "number" && Number.isFinite(value);
  }
}

function clamp(value: number, option: SettingOption): number {
  let result = value;
  if (option.minimum !== undefined && result < option.minimum) result = option.minimum;
  if (option.maximum !== undefined && result > option.maximum) result = option.maximum;
  return result;
}

/** The option with its own copy of the choices (select types). */
function withChoices(option: SettingOption, choices: readonly SettingChoice[]): SettingOption {
  option.choices = choices.map((choice) => ({ ...choice }));
  return option;
}

/** The option with its bounds (number types); a bound left out does not limit. */
function withRange(option: SettingOption, minimum: number | undefined, maximum: number | undefined): SettingOption {
  option.minimum = minimum;
  option.maximum = maximum;
  return option;
}

export class SettingsRegistry {
  private readonly options = new Map<string, SettingOption>();
  private readonly values = new Map<string, unknown>();
  private readonly listeners = new Set<() => void>();
  private readonly groups = new Map<string, SettingsGroup>();
  private readonly roots: SettingsGroup[] = [];
  private modified = false;

  // ---- registration ----

  /** A key registered before keeps its first registration, which is returned unchanged. */
  private register(option: SettingOption): SettingOption {
    const existing = this.options.get(option.key);
    if (existing !== undefined) return existing;
    this.options.set(option.key, option);
    return option;
  }

  registerBoolean(key: string, group: string | undefined, title: string, description: string, defaultValue: boolean): SettingOption {
    return this.register(new SettingOption("BOOLEAN", key, group, title, description, defaultValue));
  }

  registerString(key: string, group: string | undefined, title: string, description: string, defaultValue: string): SettingOption {
    return this.register(new SettingOption("STRING", key, group, title, description, defaultValue));
  }

  registerStringList(key: string, group: string | undefined, title: string, description: string, defaultValue: string[]): SettingOption {
    return this.register(new SettingOption("STRINGLIST", key, group, title, description, [...defaultValue]));
  }

  registerCommandShortcuts(key: string, group: string | undefined, title: string, description: string, defaultValue: string[]): SettingOption {
    return this.register(new SettingOption("COMMANDSHORTCUTS", key, group, title, description, [...defaultValue]));
  }

  registerSingleSelect(
    key: string,
    choices: SettingChoice[],
    group: string | undefined,
    title: string,
    description: string,
    defaultValue: string,
  ): SettingOption {
    return this.register(withChoices(new SettingOption("SINGLESELECT", key, group, title, description, defaultValue), choices));
  }

  registerMultiSelect(
    key: string,
    choices: SettingChoice[],
    group: string | undefined,
    title: string,
    description: string,
    defaultValue: string[],
  ): SettingOption {
    const created = new SettingOption("MULTISELECT", key, group, title, description, [...defaultValue]);
    return this.register(withChoices(created, choices));
  }

  registerInteger(
    key: string,
    group: string | undefined,
    title: string,
    description: string,
    defaultValue: number,
    minimum?: number,
    maximum?: number,
  ): SettingOption {
    return this.register(withRange(new SettingOption("INTEGER", key, group, title, description, defaultValue), minimum, maximum));
  }

  registerFloat(
    key: string,
    group: string | undefined,
    title: string,
    description: string,
    defaultValue: number,
    minimum?: number,
    maximum?: number,
    quantity?: string,
    unit?: string,
  ): SettingOption {
    const created = withRange(new SettingOption("FLOAT", key, group, title, description, defaultValue), minimum, maximum);
    created.quantity = quantity;
    created.unit = unit;
    return this.register(created);
  }

  option(key: string): SettingOption | undefined {
    return this.options.get(key);
  }

  /** The options in registration order. */
  allOptions(): SettingOption[] {
    return [...this.options.values()];
  }

  isRegisteredAs(key: string, type: SettingType): boolean {
    return this.options.get(key)?.type === type;
  }

  // ---- groups ----

  /** Registers a group with its children; a group of that id gets the new children merged in. */
  registerGroup(spec: SettingsGroupSpec): SettingsGroup {
    let group = this.groups.get(spec.id);
    if (group === undefined) {
      group = {
        id: spec.id,
        title: spec.title,
        description: spec.description ?? "",
        advanced: spec.advanced ?? false,
        page: spec.page ?? false,
        parent: undefined,
        children: [],
      };
      this.groups.set(spec.id, group);
      this.roots.push(group);
    }
    for (const child of spec.children ?? []) this.addChildGroup(group.id, child);
    return group;
  }

  /** Adds a child group; one that is already a child by id changes nothing. */
  addChildGroup(parentId: string, spec: SettingsGroupSpec): SettingsGroup {
    const parent = this.groups.get(parentId);
    if (parent === undefined) throw new Error(`Unknown settings group '${parentId}'`);
    if (parent.page) throw new Error("page group cannot have sub-groups");
    const present = parent.children.find((child) => child.id === spec.id);
    if (present !== undefined) return present;
    const child = this.registerGroup(spec);
    const root = this.roots.indexOf(child);
    if (root >= 0) this.roots.splice(root, 1);
    child.parent = parent.id;
    parent.children.push(child);
    return child;
  }

  group(id: string): SettingsGroup | undefined {
    return this.groups.get(id);
  }

  /** The groups without parent, in registration order. */
  rootGroups(): readonly SettingsGroup[] {
    return this.roots;
  }

  // ---- typed access ----

  private checked(key: string, type: SettingType): SettingOption {
    const option = this.options.get(key);
    if (option === undefined) throw new Error(`Unknown setting '${key}'`);
    if (option.type !== type) throw new Error(`Setting '${key}' is not for type ${type}.`);
    return option;
  }

  private read(key: string, type: SettingType): unknown {
    const option = this.checked(key, type);
    const value = this.values.get(key);
    return value !== undefined && fitsType(type, value) ? value : option.defaultValue;
  }

  private write(key: string, value: unknown): void {
    if (value === undefined) {
      if (this.values.delete(key)) this.modified = true;
      return;
    }
    if (sameValue(this.values.get(key), value)) return;
    this.values.set(key, value);
    this.modified = true;
  }

  getBoolean(key: string): boolean {
    return this.read(key, "BOOLEAN") as boolean;
  }

  /** The value only when one was set (migrations). */
  getRawBoolean(key: string): boolean | undefined {
    this.checked(key, "BOOLEAN");
    const value = this.values.get(key);
    return typeof value === "boolean" ? value : undefined;
  }

  setBoolean(key: string, value: boolean | undefined): void {
    this.checked(key, "BOOLEAN");
    this.write(key, value);
  }

  getString(key: string): string {
    return this.read(key, "STRING") as string;
  }

  setString(key: string, value: string | undefined): void {
    this.checked(key, "STRING");
    this.write(key, value);
  }

  getStringList(key: string): string[] {
    return [...(this.read(key, "STRINGLIST") as string[])];
  }

  setStringList(key: string, value: readonly string[] | undefined): void {
    this.checked(key, "STRINGLIST");
    this.write(key, value === undefined ? undefined : [...value]);
  }

  getSingleSelect(key: string): string {
    return this.read(key, "SINGLESELECT") as string;
  }

  /** A value that is none of the choices' ids becomes the default. */
  setSingleSelect(key: string, value: string | undefined): void {
    const option = this.checked(key, "SINGLESELECT");
    if (value === undefined) return this.write(key, undefined);
    this.write(key, option.choices.some((choice) => choice.id === value) ? value : option.defaultValue);
  }

  getMultiSelect(key: string): string[] {
    return [...(this.read(key, "MULTISELECT") as string[])];
  }

  /** Known choice ids only, each once, in the given order; nothing left gives the default list. */
  setMultiSelect(key: string, value: readonly string[] | undefined): void {
    const option = this.checked(key, "MULTISELECT");
    if (value === undefined) return this.write(key, undefined);
    const known = new Set(option.choices.map((choice) => choice.id));
    const kept = [...new Set(value.filter((id) => known.has(id)))];
    this.write(key, kept.length > 0 ? kept : [...(option.defaultValue as string[])]);
  }

  getCommandShortcuts(key: string): string[] {
    return [...(this.read(key, "COMMANDSHORTCUTS") as string[])];
  }

  /** Entries trimmed; empty ones and case-insensitive repeats dropped, the first spelling kept. */
  setCommandShortcuts(key: string, value: readonly string[] | undefined): void {
    this.checked(key, "COMMANDSHORTCUTS");
    if (value === undefined) return this.write(key, undefined);
    const seen = new Set<string>();
    const kept: string[] = [];
    for (const entry of value) {
      const text = entry.trim();
      const folded = text.toLowerCase();
      if (text === "" || seen.has(folded)) continue;
      seen.add(folded);
      kept.push(text);
    }
    this.write(key, kept);
  }

  getInteger(key: string): number {
    return Math.trunc(this.read(key, "INTEGER") as number);
  }

  /** Clamped to the bounds that exist, then truncated; a value that is not a number becomes the default. */
  setInteger(key: string, value: number | undefined): void {
    const option = this.checked(key, "INTEGER");
    if (value === undefined) return this.write(key, undefined);
    this.write(key, Number.isFinite(value) ? Math.trunc(clamp(value, option)) : option.defaultValue);
  }

  getFloat(key: string): number {
    return this.read(key, "FLOAT") as number;
  }

  /** Clamped to the bounds that exist; a value that is not a number becomes the default. */
  setFloat(key: string, value: number | undefined): void {
    const option = this.checked(key, "FLOAT");
    if (value === undefined) return this.write(key, undefined);
    this.write(key, Number.isFinite(value) ? clamp(value, option) : option.defaultValue);
  }

  // ---- values as a whole ----

  /** Clears all values. */
  reset(): void {
    if (this.values.size > 0) this.modified = true;
    this.values.clear();
  }

  isModified(): boolean {
    return this.modified;
  }

  markUnmodified(): void {
    this.modified = false;
  }

  /** The values of registered options of one scope, as a JSON object. */
  valuesOfScope(scope: SettingScope): Record<string, unknown> {
    const object: Record<string, unknown> = {};
    for (const [key, value] of this.values) if (this.options.get(key)?.scope === scope) object[key] = value;
    return object;
  }

  /** Takes the object's entries as values (keys registered later keep theirs until then). */
  merge(object: Readonly<Record<string, unknown>>): void {
    for (const [key, value] of Object.entries(object)) this.write(key, value);
  }

  addListener(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.removeListener(listener);
  }

  removeListener(listener: () => void): void {
    this.listeners.delete(listener);
  }

  notifyListeners(): void {
    for (const listener of [...this.listeners]) listener();
  }
}

let pageRegistry: SettingsRegistry | null = null;

/** The page's registry (one per page), created on first use. */
export function settingsRegistry(): SettingsRegistry {
  pageRegistry ??= new SettingsRegistry();
  return pageRegistry;
}
