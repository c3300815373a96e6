// Translation and the manual in headless chromium: the page language from
// the address or the browser, the texts of the chosen language, the manual's
// layout, its search and its language switch page.
import assert from "node:assert/strict";

async function started(page, address) {
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  await page.goto(address);
  await page.waitForSelector("body.quarn-ready");
  return errors;
}

export const tests = [
  {
    name: "the address parameter lang=de shows the German texts, and a language chosen in the settings shows at once",
    async run(page, baseUrl) {
      const errors = await started(page, `${baseUrl}/index.html?lang=de`);
      assert.equal(await page.evaluate(() => document.documentElement.lang), "de");
      assert.equal(await page.textContent(".status-saved-state"), "Gespeichert");
      assert.equal(await page.textContent(".status-backup"), "Sicherung");
      assert.equal(await page.getAttribute(".status-file-name", "title"), "Klicken, um den Plan umzubenennen");
      await page.click(".status-file-name");
      await page.waitForSelector(".vukla-modal");
      assert.deepEqual(await page.$$eval(".vukla-close-button", (b) => b.map((e) => e.textContent)), ["Schließen", "OK"]);
      await page.keyboard.press("Escape");
      await page.evaluate(() => {
        window.quarn.settings.setSingleSelect("language", "it");
        window.quarn.settings.notifyListeners();
      });
      await page.waitForFunction(() => document.documentElement.lang === "it");
      assert.equal(await page.textContent(".status-saved-state"), "Salvato");
      assert.equal(await page.textContent(".status-backup"), "Backup");
      // An example plan with trains shows the train panel, whose buttons follow the language too.
      await page.click(".toolbar-example-plans");
      await page.waitForSelector(".example-plans-dialog .example-plan");
      await page.selectOption(".example-plans-category", "trains");
      await page.click(".example-plan");
      await page.waitForSelector(".train-panel .driveable-stop");
      // Chosen in the settings dialog, a language shows at once in the menu bar, the toolbar, the left panel and the train panel.
      const shown = () =>
        page.evaluate(() => [
          document.querySelector('.menu-bar-item[data-menu-id="file"]').textContent,
          document.querySelector(".track-search").placeholder,
          document.querySelector(".toolbar-load").title,
          document.querySelector(".rail-type-straight").textContent,
          document.querySelector(".align-panel .left-tools-title").textContent,
          document.querySelector(".train-panel .driveable-stop").textContent,
        ]);
      assert.deepEqual(await shown(), ["File", "Numero del binario", "Carica…", "retta", "Allinea", "Ferma il treno"]);
      for (const [code, expected] of [
        ["de", ["Datei", "Gleisnummer", "Laden…", "gerade", "Ausrichten", "Zug anhalten"]],
        ["en", ["File", "Track number", "Load…", "straight", "Align", "Stop train"]],
      ]) {
        await page.click(".plan-area canvas", { position: { x: 300, y: 300 } });
        await page.keyboard.press("Control+,");
        await page.waitForSelector(".settings-dialog");
        await page.selectOption('.setting-row[data-setting="language"] select', code);
        await page.click('.vukla-dialog-footer [data-result="OK"]');
        await page.waitForSelector(".settings-dialog", { state: "detached" });
        await page.waitForFunction((lang) => document.documentElement.lang === lang, code);
        await page.waitForFunction((file) => document.querySelector('.menu-bar-item[data-menu-id="file"]').textContent === file, expected[0]);
        assert.deepEqual(await shown(), expected);
      }
      await page.click('.menu-bar-item[data-menu-id="file"]');
      await page.waitForSelector(".popup-menu");
      assert.ok((await page.textContent(".popup-menu")).includes("Save"), "the File menu is English again");
      await page.keyboard.press("Escape");
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "a browser that prefers Portuguese keeps German, one that prefers Swiss French gets French",
    async run(page, baseUrl) {
      // The page gives its translation files 1.2 s to arrive and then starts
      // in English; on a loaded machine a start can miss that, so a start
      // that came up untranslated is tried again, up to three times.
      const language = async (locale, expected) => {
        let result;
        for (let attempt = 0; attempt < 3; attempt++) {
          const context = await page.context().browser().newContext({ locale });
          const tab = await context.newPage();
          await started(tab, `${baseUrl}/index.html`);
          result = [await tab.evaluate(() => document.documentElement.lang), await tab.textContent(".status-saved-state")];
          await context.close();
          if (result[0] === expected[0] && result[1] === expected[1]) break;
        }
        assert.deepEqual(result, expected);
      };
      await language("pt-BR", ["de", "Gespeichert"]);
      await language("fr-CH", ["fr", "Enregistré"]);
      await language("en-GB", ["en", "Saved"]);
    },
  },
  {
    name: "without its translation files the page starts in English without error dialogs",
    async run(page, baseUrl) {
      await page.route("**/i18n/**", (route) => route.abort());
      const errors = await started(page, `${baseUrl}/index.html?lang=fr`);
      assert.equal(await page.textContent(".status-saved-state"), "Saved");
      assert.equal((await page.evaluate(() => window.__quarn_state())).dialogs, 0);
      assert.equal(await page.$("#startup-failure-banner"), null);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "a manual page has its layout and finds pages by the words typed into its search",
    async run(page, baseUrl) {
      await page.goto(`${baseUrl}/doc/en/laying-track.html`);
      assert.equal(await page.title(), "Laying track — Quarn 5 User Manual");
      assert.equal(await page.$$eval('link[rel="alternate"]', (links) => links.length), 5);
      assert.equal(await page.getAttribute("#searchfield", "placeholder"), "Search");
      assert.equal(await page.getAttribute("body", "class"), "quarn5 manual");
      assert.ok((await page.$$(".manualmenu .submenu a")).length >= 2);
      assert.ok((await page.$$(".toc li")).length >= 2);
      await page.fill("#searchfield", "saving");
      await page.waitForSelector("#searchresults a");
      const first = await page.$$eval("#searchresults a", (links) => links.map((a) => a.textContent));
      assert.equal(first[0], "Opening and saving plans");
      await page.fill("#searchfield", "zeppelin");
      await page.waitForFunction(() => document.getElementById("searchresults").textContent === "Nothing found");
      await page.fill("#searchfield", "");
      await page.waitForFunction(() => document.getElementById("searchresults").children.length === 0);
      for (const language of ["de", "es", "fr", "it", "zh"]) {
        const response = await page.goto(`${baseUrl}/doc/${language}/opening-and-saving.html`);
        assert.equal(response.status(), 200);
        assert.equal(await page.evaluate(() => document.documentElement.lang), language);
        assert.equal(await page.$$eval("h1", (h) => h.length), 1);
      }
    },
  },
  {
    name: "the manual's switch page sends French readers on and shows the picker to others",
    async run(page, baseUrl) {
      const visit = async (locale) => {
        const context = await page.context().browser().newContext({ locale });
        const tab = await context.newPage();
        const response = await tab.goto(`${baseUrl}/doc/index.html`);
        return { tab, context, response };
      };
      const french = await visit("fr-FR");
      await french.tab.waitForURL(/\/doc\/fr\/index\.html$/);
      await french.context.close();
      const other = await visit("pt-PT");
      // The picker arrives hidden (shown only after a short delay, so that readers who are sent on never see it).
      assert.match(await other.response.text(), /<div id="language-picker" hidden>/);
      await other.tab.waitForSelector("#language-picker", { state: "visible" });
      assert.match(other.tab.url(), /\/doc\/index\.html$/);
      await other.context.close();
    },
  },
];
