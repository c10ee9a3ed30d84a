# The tool that makes the demonstration tables (gesterr_demo_tables).
gesterr_tool(make_demo_tables make_demo_tables.cpp LINK gesterr_db)
