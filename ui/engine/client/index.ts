// The engine client: the engine object, the shared lifecycle, the search arbiter and screens' channels,
// the option defaults and the user's engine settings.

export * from './pikafishEngine';
export * from './uciOptions';
export * from './engineSettings';
export * from './searchCommand';
export { EngineArbiter, type ChannelHandlers, type SearchHandlers, type SearchTicket } from './arbiter';
export {
  engineArbiter,
  startPikafishEngine,
  stopPikafishEngine,
  reapplyPikafishUciOptions,
  applyPikafishHash,
  pikafishEngineUsers,
  type EngineUse,
} from './lifecycle';
export { openEngineChannel, type EngineChannel } from './channel';
