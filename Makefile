# The two commands of the README. Each installs what is missing, builds what changed and
# prepares Wine under build/.
.PHONY: run test
run:
	@bash scripts/run.sh
test:
	@bash scripts/test.sh
