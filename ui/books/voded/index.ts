// The opening database: catalogue, numbering, keys, loaders and the visit store. The screens are
// loaded by the app's routes from their own modules.

export * from './catalog';
export * from './display';
export * from './keys';
export * from './loaders';
export * from './numbering';
export { cleanStoredVisits, ownEntry, useVodedVisitStore, type VodedVisitState } from './visitStore';
