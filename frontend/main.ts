// Entry of the main bundle that every application window loads. The layers above
// the platform join the start sequence through the hooks passed here.
import { elementRegistry } from "./document/elements/element_registry";
import { installNativeMeshTransport } from "./mesh/client/native_transport";
import { registerSolidTypes } from "./objects/solids/register_solids";
import { registerParametricTypes } from "./objects/types/register_types";
import { registerTerrainType } from "./sim/terrain/install_terrain";
import { registerDrivenTypes } from "./sim/driven/walker";
import { registerCarType } from "./sim/driven/car";
import { registerFlyerTypes } from "./sim/flyers/drone";
import { registerElementTypes } from "./document/elements/element_types";
import { registerPlanTypes } from "./document/plan/plan_types";
import { applyStartupLanguage, languageChoices } from "./platform/i18n/language_choice";
import { installTranslator } from "./platform/i18n/page_translator";
import { Translator } from "./platform/i18n/translator";
import { platformBridge } from "./platform/platform_bridge";
import { registerApplicationSettings } from "./platform/settings/application_settings";
import { registerGeneralSettings, registerSettingGroups } from "./platform/settings/general_settings";
import { JsonStore } from "./platform/settings/json_store";
import { installFolderMemory } from "./platform/settings/remembered_folders";
import { migrateWheelSetting } from "./platform/settings/setting_rules";
import { followSettingsOfOtherWindows, loadSettings, saveSettings } from "./platform/settings/settings_storage";
import { settingsRegistry } from "./platform/settings/settings_registry";
import { startPage } from "./platform/startup";
import { followInputOverlay } from "./platform/input_overlay_loader";
import { installBuiltinMaterialLookup } from "./render/materials/builtin_materials";
import { registerTrackElementTypes } from "./track/register";
import { buildWindowApplication } from "./window_application";
import { AccountSession } from "./platform/server/account_session";
import { currentLanguage } from "./platform/i18n/page_translator";
import { BUILD_DATE } from "./platform/build_info";
import { checkForUpdates, installationHint } from "./platform/server/update_check";
import { showUpdateBar } from "./platform/server/update_bar";

const settings = settingsRegistry();
const store = new JsonStore();
let translator: Translator | null = null;
const account = new AccountSession({ fetch: (url, init) => platformBridge().fetch(url, init), language: currentLanguage, legacyStore: store });

void startPage({
  installBridgeServices: () => installFolderMemory(platformBridge(), store),
  installNativeMeshTransport: () => installNativeMeshTransport(),
  createServerClients: (baseAddress) => void account.connect(baseAddress),
  onSessionStateChange: (listener) => void account.onStateChange(listener),
  restoreSession: () => account.restore(),
  startUpdateCheck: async () => {
    if (!settings.getBoolean("checkForUpdatesAtStartup")) return;
    const result = await checkForUpdates({
      // The version files come from the service's origin (the maker's site, or the overriding service).
      site: new URL(account.client.baseAddress).origin,
      fetch: (url) => platformBridge().fetch(url, { headers: { "Cache-Control": "no-cache" } }),
      system: platformBridge().system,
      channel: settings.getSingleSelect("updates.releaseChannel"),
      ignored: settings.getString("updates.ignoredUpdate"),
      build: BUILD_DATE,
      language: currentLanguage(),
      storedInfo: async () => JSON.parse((await store.read("version-info", true)) ?? "null"),
      storeInfo: (info) => store.write("version-info", JSON.stringify(info), true),
    });
    if (result.severity === 0) return;
    const hint = await installationHint();
    showUpdateBar(hint === "" ? result : { ...result, message: `${result.message} ${hint}` }, {
      ignore: (timestamp) => {
        settings.setString("updates.ignoredUpdate", timestamp);
        void saveSettings(settings, store, platformBridge()).catch((error: unknown) => console.warn("Could not store the settings:", error));
      },
    });
  },
  createTranslator: async () => {
    translator = new Translator();
    installTranslator(translator);
    await translator.whenConfigured();
  },
  registerElementTypes: () => {
    registerElementTypes(elementRegistry);
    registerTrackElementTypes(elementRegistry);
    registerPlanTypes(elementRegistry);
    registerSolidTypes(elementRegistry);
    registerParametricTypes(elementRegistry);
    registerTerrainType(elementRegistry);
    registerDrivenTypes(elementRegistry);
    registerCarType(elementRegistry);
    registerFlyerTypes(elementRegistry);
  },
  registerGeneralSettings: () => {
    registerSettingGroups(settings);
    registerGeneralSettings(settings, { languages: languageChoices(translator?.knownLanguages() ?? []) });
  },
  loadSettings: async () => {
    await loadSettings(settings, store);
    followSettingsOfOtherWindows(settings, store, platformBridge());
  },
  applyLanguage: async () => {
    if (translator) await applyStartupLanguage(settings, translator);
  },
  buildApplication: () => {
    registerApplicationSettings(settings, { platform: platformBridge().system });
    migrateWheelSetting(settings);
    installBuiltinMaterialLookup();
    const application = buildWindowApplication({ settings, store, bridge: platformBridge(), translator: () => translator, account });
    // Followed once the window can show a failure to load the overlay.
    followInputOverlay(settings, () => void saveSettings(settings, store, platformBridge()).catch((error: unknown) => console.warn("Could not store the settings:", error)));
    return application;
  },
});
