// Joins the trains of the open plan to the application frame: the train
// session of the plan (its vehicles the shipped ones, from their library
// loaded a second after start, and the user's own, loaded at start), the
// "trains" render layer drawn in the plan and 3-D views, the step of every
// animation frame (frame intervals within 0..200 ms) with redraws while
// trains move (the bodies vehicle definitions bring, smoke only while a 3-D
// view shows them, the crash fire after the user's setting, each vehicle's
// detail level after the setting "quarn.vehicleDetail" and its size on
// screen), the lamps that cast
// light as the view's lamps, the riding views riding the active train, and
// the commands "placeTrain", "startStopTrain", "turnTrainAround" and
// "toggleNextSwitchableInCockpit", and a click on a standing train's coupling
// in a 3-D view, which uncouples the train there; the vehicle entries of the
// context menu that save a vehicle built in the plan to the user's vehicles,
// the list of the user's vehicles in the right panel (each with its menu:
// edit, earlier versions, remove) and below it the train
// panel, whose "Edit composition" enters the composition editor; while a
// train is ridden, the held driving keys ("cockpitSpeedUp", "cockpitSpeedDown",
// "cockpitRun") and the thumb sticks over the plan drive it (its speed is
// stored when the throttle is let go) and the left stick turns the look; the
// driving bar while a train's cab is ridden (after "quarn.cockpitBar");
// "Create tunnel…" for selected track, its width proposed from the sweep of
// the vehicle templates. Its relabel sets the texts of the train panel and
// the driving bar again after a language change.
import { tr } from "../platform/i18n/page_translator";
import { Vec3 } from "../platform/core/vec3";
import { PositionedElement } from "../document/elements/positioned_element";
import type { ApplicationFrame } from "../editor/frame/application_frame";
import type { SettingsRegistry } from "../platform/settings/settings_registry";
import { drawTrains } from "./drawing/train_drawing";
import { smokeAndFire, SmokeLooks } from "./drawing/smoke_drawing";
import { VehicleBodies } from "./drawing/body_drawing";
import { COCKPIT_BAR_SETTING, CRASH_FIRE_SETTING, SPEED_DISPLAY_SETTING } from "./train_settings";
import { updateDetailLevels } from "./drawing/detail_levels";
import { lightSources } from "./trains/joints_and_lamps";
import { headlight } from "../editor/views/view_lights";
import { VEHICLE_DETAIL_SETTING } from "../editor/views/graphics_quality";
import type { UserVehicles } from "./vehicles/user_vehicles";
import { SHIPPED_VEHICLES, shippedVehicle, type VehicleDefinition } from "./vehicles/vehicle_definitions";
import { readRollingStock, ROLLING_STOCK_ASSET } from "./vehicles/rolling_stock";
import { fetchPageAsset } from "../track/library/library_services";
import { TrainSession, type TrainFailure } from "./train_session";
import type { RunningTrain } from "./trains/running_train";
import type { TrainNotice } from "./trains/train_manager";
import { installVehicleMenu } from "./vehicle_saving";
import { VehicleList } from "./vehicle_list";
import { openVehicleListMenu } from "./vehicle_list_menu";
import { installTunnelTool } from "./tunnel_tool";
import { DrivingBar } from "./driving/driving_bar";
import { TrainPanel, trainItems, type PanelObject } from "./driving/train_panel";
import { drivenName, type Driven, type PlanDriveables } from "./driven/driveables";
import { prototypeFactor } from "./trains/speed_rules";
import { propertiesWithClock } from "../editor/views/simulation_clock";
import { cameraStartCopy, CAMERA_TYPE, drivenAway, standAtStart } from "../objects/props/camera";
import { ofType } from "../editor/views/camera_viewpoints";
import { TrainCompositionEditor } from "./driving/composition_editor";
import type { DrivingInput } from "../editor/views/driving_input";
import type { FollowTarget } from "../editor/views/follow_camera";
import { isTouchDevice, RidingSticks, RIDING_STICKS_SETTING, sticksShown } from "./driving/riding_sticks";
import { isRidingView } from "../editor/views/view_kinds";

export const TRAINS_LAYER = "trains";
const isCamera = ofType(CAMERA_TYPE);
/** The shipped rolling stock is loaded this long (ms) after start, out of the way of the start-up itself. */
const ROLLING_STOCK_DELAY = 1000;

const FAILURES: Record<TrainFailure, [string, string]> = {
  "no-track-selected": ["trains/no-track-selected", "Select a track piece to put a train on it"],
  "no-track": ["trains/no-track", "There is no track in the plan to put it on"],
  "no-route": ["trains/no-route", "A train cannot stand on this piece"],
  "no-train": ["trains/no-train", "There is no train in the plan"],
  "no-switch": ["trains/no-switch", "There is no switch ahead of the train"],
};

const NOTICES: Record<TrainNotice, [string, string]> = {
  "signal-passed": ["trains/signal-passed", "A train passed a signal at danger"],
  "over-speed": ["trains/over-speed", "A train is over the speed limit"],
};

/** Installs the trains into the frame with the user's vehicles (`saveSettings` stores a setting the trains' controls changed); answers the session and the remover. */
export function installTrains(frame: ApplicationFrame, settings: SettingsRegistry, userVehicles: UserVehicles, driveables: PlanDriveables, saveSettings?: () => void): { session: TrainSession; relabel: () => void; remove: () => void } {
  const editor = frame.editor;
  // The shipped vehicles as their library has them (bodies included) once it is loaded, until then as built in.
  let rollingStock = new Map<string, VehicleDefinition>();
  const session = new TrainSession(editor.model, (key) => rollingStock.get(key) ?? shippedVehicle(key) ?? userVehicles.definition(key));
  const stopFollowingVehicles = userVehicles.onChange(() => session.definitionsChanged());
  userVehicles.load().catch((error: unknown) => console.error("Failed loading the user's vehicles", error));
  let removed = false;
  const loadRollingStock = setTimeout(() => {
    fetchPageAsset(ROLLING_STOCK_ASSET)
      .then((bytes) => {
        if (removed) return;
        rollingStock = readRollingStock(bytes);
        session.definitionsChanged();
      })
      .catch((error: unknown) => console.error("object libraries not loaded", error));
  }, ROLLING_STOCK_DELAY);
  // "Put on track": a train of the saved vehicle on the track piece nearest to the vehicle's group.
  const removeVehicleMenu = installVehicleMenu(editor, userVehicles, (name, group) => {
    const near = group instanceof PositionedElement ? editor.kinds.bounds(group).center() : new Vec3();
    outcome(session.placeNear(near, [name]));
  });
  const removeTunnelTool = installTunnelTool(editor);
  const vehicleList = new VehicleList(userVehicles, (name, x, y) => openVehicleListMenu(editor, userVehicles, name, x, y));
  frame.rightPanel.append(vehicleList.element);
  const scene = editor.scene;
  scene.createLayer(TRAINS_LAYER, { notPickable: true });
  const looks = new SmokeLooks();
  const bodies = new VehicleBodies();
  /** The vehicles' detail levels for the current view; answers whether any changed. */
  const updateDetail = () =>
    updateDetailLevels(session.trains, settings.getSingleSelect(VEHICLE_DETAIL_SETTING), editor.kind === "2d" ? undefined : Vec3.from(editor.camera.cameraPose().position), editor.camera.width);
  const redrawTrains = () => {
    updateDetail();
    scene.clearLayer(TRAINS_LAYER);
    scene.addObject(TRAINS_LAYER, drawTrains(session.trains));
    for (const body of bodies.placed(session.trains, editor.model.context.scale)) scene.addInstance(body.object, body.transform, undefined, false, TRAINS_LAYER);
    for (const look of smokeAndFire(session.trains, looks)) scene.addInstance(look.object, look.transform, undefined, true, TRAINS_LAYER);
  };
  const speedDisplay = () => (settings.getBoolean(SPEED_DISPLAY_SETTING) ? "model" : "real");
  // The panel's objects: the trains, then the walkers and flyers; a driven element selected in the plan is the panel's selection, else the active train.
  const northAngle = () => frame.environment.location?.northAngle ?? 0;
  const trainObject = (train: RunningTrain): PanelObject => ({ id: train.elementId ?? "", name: train.name, items: trainItems(train), train });
  const drivenObject = (driven: Driven): PanelObject => ({ id: driven.element.id, name: drivenName(driven.element), items: driven.cockpitItems(northAngle) });
  const drivenOf = (object: PanelObject) => (object.train === undefined ? driveables.list().find((driven) => driven.element.id === object.id) : undefined);
  const storeAll = () => {
    const model = editor.model;
    model.inChangeGroup(() => {
      for (const train of session.trains) session.store(train);
      driveables.storeStarts(model, driveables.list());
      for (const camera of model.allElements().filter(isCamera)) {
        if (!drivenAway(camera.view())) continue;
        const copy = cameraStartCopy(camera);
        model.replace(camera.id, copy);
        standAtStart(copy.view());
      }
      const clock = propertiesWithClock(model.properties(), frame.environment.clock.record());
      model.replace(clock.id, clock);
    });
    outcome(undefined);
  };
  const trainPanel = new TrainPanel({
    objects: () => [...session.trains.map(trainObject), ...driveables.list().map(drivenObject)],
    selected: () => {
      const chosen = new Set(editor.selectedElements());
      const driven = driveables.list();
      return driven.find((one) => chosen.has(one.element))?.element.id ?? session.activeTrain()?.elementId ?? driven[0]?.element.id;
    },
    select: (object) => {
      const driven = drivenOf(object);
      if (driven !== undefined) editor.select([driven.element], true);
      else if (object.train !== undefined) {
        session.select(object.train);
        // A driven element selected in the plan would be the selection still: it is let go.
        const kept = editor.selectedElements().filter((element) => !driveables.list().some((one) => one.element === element));
        if (kept.length !== editor.selectedElements().length) editor.select(kept, true);
      }
      trainPanel.update();
    },
    display: () => speedDisplay(),
    setDisplay: (display) => {
      settings.setBoolean(SPEED_DISPLAY_SETTING, display === "model");
      saveSettings?.();
      trainPanel.update();
    },
    shownScale: () => {
      const train = session.activeTrain();
      return train !== undefined ? prototypeFactor(train.gauge) : editor.model.context.scale;
    },
    hasStart: (object) => (object.train !== undefined ? session.hasStart(object.train) : true),
    storeStart: (object) => {
      const driven = drivenOf(object);
      if (driven !== undefined) driveables.storeStarts(editor.model, [driven]);
      else if (object.train !== undefined) session.store(object.train);
      outcome(undefined);
    },
    storeAll,
    backToStart: (object) => {
      const driven = drivenOf(object);
      if (driven !== undefined) {
        driveables.respawn(driven);
        editor.rebuildScene();
      }
      outcome(object.train !== undefined ? session.respawn(object.train) : undefined);
    },
    remove: (object) => {
      const element = editor.model.find(object.id);
      if (element !== undefined) editor.model.delete([element]);
      outcome(undefined);
    },
    stop: (train) => {
      session.stop(train);
      outcome(train);
    },
    setSpeed: (train, speed, final) => {
      train.speed = speed;
      if (final) session.store(train);
      outcome(train);
    },
    turnAround: (train) => {
      session.select(train);
      outcome(session.turnAround());
    },
    editComposition: (train) => {
      if (train.elementId === undefined) return;
      const available = () => [...SHIPPED_VEHICLES.map((definition) => ({ key: definition.key, label: definition.label })), ...userVehicles.list().map((name) => ({ key: name, label: name }))];
      editor.enterMode(new TrainCompositionEditor(session, train.elementId, available));
    },
  });
  frame.rightPanel.append(trainPanel.element);
  const followSelection = () => trainPanel.update();
  editor.selectionChangeListeners.add(followSelection);
  session.onTrainsChanged = () => {
    redrawTrains();
    trainPanel.update();
    if (editor.mode instanceof TrainCompositionEditor) editor.mode.trainsChanged();
    frame.offerRiding();
    editor.requestRedraw();
  };
  redrawTrains();

  session.manager.onNotice = (notice) => {
    const [key, text] = NOTICES[notice];
    editor.ui.notify("warning", tr(key, text));
  };

  const before = editor.callbacks.clockTick;
  editor.callbacks.clockTick = (elapsed) => {
    session.beginFrame();
    const crashFire = settings.getBoolean(CRASH_FIRE_SETTING);
    for (const train of session.trains) {
      train.attached = editor.kind !== "2d";
      train.crashFireEnabled = crashFire;
    }
    // Every frame steps the trains, standing ones too (their chains are checked); they are drawn again while they move.
    if (session.trains.length > 0) {
      const moving = session.moving();
      session.step(elapsed);
      if (moving || session.moving()) redrawTrains();
    }
    before?.(elapsed);
  };
  // The ridden train is driven by the riding views' input (the held keys and the thumb sticks); its speed is stored when the throttle is let go.
  const driveTrain = (target: FollowTarget, input: DrivingInput) => {
    const train = session.trains.find((candidate) => candidate === target);
    if (train === undefined) return;
    const driving = train.throttle !== 0;
    train.setThrottle(input.throttle);
    train.boost = input.boost;
    if (driving && train.throttle === 0) session.store(train);
    editor.requestRedraw();
  };
  frame.riding.inputListeners.push(driveTrain);
  const ridingSticks = new RidingSticks((left, right) => frame.riding.setSticks(left, right));
  const planArea = frame.view.pointer.canvas.parentElement ?? frame.rightPanel;
  planArea.append(ridingSticks.element);
  const drivingBar = new DrivingBar({
    stop: (train) => {
      session.stop(train);
      outcome(train);
    },
    toggleHeadlight: (train) => {
      train.headlight = !train.headlight;
      train.vehiclesChanged();
      session.store(train);
      outcome(train);
    },
    switchAhead: () => actions["toggleNextSwitchableInCockpit"]?.(),
    backToStart: () => actions["respawnRidden"]?.(),
    setDriveMode: (train, mode) => {
      train.driveMode = mode;
      session.store(train);
      outcome(train);
    },
    hide: () => {
      settings.setBoolean(COCKPIT_BAR_SETTING, false);
      saveSettings?.();
    },
  });
  planArea.append(drivingBar.element);
  const showDrivingBar = () => {
    const ridden = editor.kind === "3d_camera" && frame.riding.riding && settings.getBoolean(COCKPIT_BAR_SETTING) ? session.activeTrain() : undefined;
    const plan = ridden === undefined ? undefined : frame.view.pointer.canvas.getBoundingClientRect();
    drivingBar.update(ridden, speedDisplay(), plan);
    // The sticks stand above the bar: by its height and 10, while they still fit in the plan.
    const clearance = plan === undefined ? 0 : Math.max(0, Math.min(drivingBar.element.offsetHeight + 10, plan.height - ridingSticks.height - 22));
    ridingSticks.element.style.setProperty("--riding-sticks-clearance", `${clearance}px`);
  };
  const showSticks = () =>
    ridingSticks.show(
      (session.trains.length > 0 || driveables.list().length > 0) && isRidingView(editor.kind) && sticksShown(settings.getSingleSelect(RIDING_STICKS_SETTING), frame.riding.riding, isTouchDevice()),
    );
  const keepDrawing = () => {
    trainPanel.update();
    showSticks();
    showDrivingBar();
    if (session.moving()) editor.requestRedraw();
    else if (updateDetail()) {
      redrawTrains();
      editor.requestRedraw();
    }
  };
  frame.viewer.afterDraw.push(keepDrawing);
  // A click on a standing train's coupling in a 3-D view uncouples it there.
  const beforeClick = editor.callbacks.click3d;
  editor.callbacks.click3d = (ray) => {
    if (beforeClick?.(ray) === true) return true;
    if (!session.uncoupleAt(ray)) return false;
    redrawTrains();
    editor.requestRedraw();
    return true;
  };
  frame.rideTrain = () => session.activeTrain();
  // The lit lamps that cast light (at most two a train) ask for the view's lamp slots; the active train's first.
  frame.lampRequests = () =>
    session.trains.flatMap((train) =>
      lightSources(train.vehicles).map((source) => headlight(source.pose.position, source.pose.direction, frame.environment.planScale, train === session.activeTrain())),
    );

  const outcome = (result: TrainFailure | RunningTrain | undefined) => {
    if (typeof result === "string") {
      const [key, text] = FAILURES[result];
      editor.ui.notify("info", tr(key, text));
    }
    redrawTrains();
    trainPanel.update();
    frame.offerRiding();
    editor.requestRedraw();
  };
  const actions: Record<string, () => void> = {
    placeTrain: () => outcome(session.placeOn(editor.selectedElements())),
    startStopTrain: () => outcome(session.startOrStop()),
    turnTrainAround: () => outcome(session.turnAround()),
    respawnRidden: () => outcome(session.respawn()),
    setAllSpawnsHere: storeAll,
    toggleNextSwitchableInCockpit: () => outcome(session.switchAhead((text) => editor.ui.notify("warning", tr("trains/half-on-turntable", text)))),
  };
  for (const [id, action] of Object.entries(actions)) {
    const command = frame.keyboard.find(id);
    if (command !== undefined) command.action = action;
  }

  return {
    session,
    relabel: () => {
      trainPanel.relabel();
      drivingBar.relabel();
    },
    remove: () => {
      for (const id of Object.keys(actions)) {
        const command = frame.keyboard.find(id);
        if (command !== undefined) delete command.action;
      }
      frame.riding.inputListeners.splice(frame.riding.inputListeners.indexOf(driveTrain) >>> 0, 1);
      ridingSticks.destroy();
      drivingBar.destroy();
      editor.callbacks.clockTick = before;
      editor.callbacks.click3d = beforeClick;
      frame.viewer.afterDraw.splice(frame.viewer.afterDraw.indexOf(keepDrawing), 1);
      editor.selectionChangeListeners.delete(followSelection);
      frame.rideTrain = undefined;
      frame.lampRequests = undefined;
      removed = true;
      clearTimeout(loadRollingStock);
      stopFollowingVehicles();
      removeVehicleMenu();
      removeTunnelTool();
      vehicleList.destroy();
      trainPanel.destroy();
      scene.deleteLayer(TRAINS_LAYER);
      session.destroy();
    },
  };
}
