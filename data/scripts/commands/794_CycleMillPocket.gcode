(name,Cycle Mill Pocket)


M2
