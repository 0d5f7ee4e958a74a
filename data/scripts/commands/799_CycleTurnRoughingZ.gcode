(name,Cycle Turn RoughingZ)


M2
