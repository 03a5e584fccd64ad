// The study item model: the item record, frame stacks, resolution, branch choices, navigation targets,
// comments, the branch tree, study progress and the viewer's navigation state.

export * from './cuc';
export * from './frames';
export * from './resolve';
export * from './choices';
export * from './navigation';
export * from './comments';
export * from './tree';
export * from './studyProgress';
export * from './viewerState';
export { displayBranchLabel } from '../../board/view/labels';
