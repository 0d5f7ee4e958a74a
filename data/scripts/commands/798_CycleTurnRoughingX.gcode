(name,Cycle Turn RoughingX)


M2
